#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "server_address.h"

namespace hk {

// What the window's command line asks for.
struct WindowArguments {
    QStringList logs;  // absolute paths, in the order given
    bool help = false;
    bool version = false;
    // --connect HOST:PORT: connected at start, recording into recordFolder (--record FOLDER,
    // an absolute path) or, when that is empty, the folder used last.
    std::optional<ServerAddress> connect;
    QString recordFolder;
    QString error;  // non-empty: bad usage
};

// The arguments as the process got them, program name first.
WindowArguments ParseWindowArguments(const QStringList& arguments);

QString WindowUsageText();
QString WindowVersionText();

}  // namespace hk
