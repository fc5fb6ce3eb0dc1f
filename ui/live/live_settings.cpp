#include "live_settings.h"

#include <QSettings>

#include "user_folders.h"

namespace hk {

namespace {

// Beside conf.ini, which the user may edit by hand: this file is the program's own.
QSettings Settings() { return QSettings(QStringLiteral("hkdecoder"), QStringLiteral("hkdecoder")); }

const QString kHostKey = QStringLiteral("live/host");
const QString kPortKey = QStringLiteral("live/port");
const QString kRecordFolderKey = QStringLiteral("live/recordFolder");

}  // namespace

ServerAddress SavedServer() {
    const QSettings settings = Settings();
    ServerAddress server;
    server.host = settings.value(kHostKey, QStringLiteral("localhost")).toString();
    bool isNumber = false;
    const uint port = settings.value(kPortKey, kUsualKissPort).toUInt(&isNumber);
    server.port =
        isNumber && port > 0 && port <= 65535 ? static_cast<quint16>(port) : kUsualKissPort;
    if (server.host.trimmed().isEmpty()) {
        server.host = QStringLiteral("localhost");
    }
    return server;
}

QString SavedRecordFolder() {
    const QString folder = Settings().value(kRecordFolderKey).toString();
    return folder.isEmpty() ? DefaultRecordFolder() : folder;
}

void SaveLiveSettings(const ServerAddress& server, const QString& recordFolder) {
    QSettings settings = Settings();
    settings.setValue(kHostKey, server.host);
    settings.setValue(kPortKey, server.port);
    settings.setValue(kRecordFolderKey, recordFolder);
    settings.sync();
}

}  // namespace hk
