#pragma once

#include <QString>

namespace hk {

// A KISS server as the user named it.
struct ServerAddress {
    QString host;
    quint16 port = 0;

    QString Text() const { return QStringLiteral("%1:%2").arg(host).arg(port); }
};

inline constexpr quint16 kUsualKissPort = 8001;

// What the connect dialog remembers between runs, in the user's configuration folder: the
// server last connected to (localhost:8001 at first) and the folder receive logs are
// recorded in (the user's Documents folder at first).
ServerAddress SavedServer();
QString SavedRecordFolder();
void SaveLiveSettings(const ServerAddress& server, const QString& recordFolder);

}  // namespace hk
