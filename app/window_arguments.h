#pragma once

#include <QString>
#include <QStringList>

namespace hk {

// What the window's command line asks for.
struct WindowArguments {
    QStringList logs;  // absolute paths, in the order given
    bool help = false;
    bool version = false;
    QString error;  // non-empty: bad usage
};

// The arguments as the process got them, program name first.
WindowArguments ParseWindowArguments(const QStringList& arguments);

QString WindowUsageText();
QString WindowVersionText();

}  // namespace hk
