/*
 * Reads and writes the live link's remembered server and record folder through the program's
 * settings, and falls back to defaults for anything missing or unusable. Saving writes all three
 * keys and syncs at once, so the next read sees them.
 */
#include "live_settings.h"

#include <QSettings>

#include "program_settings.h"
#include "user_folders.h"

namespace hk {

namespace {

QSettings Settings() { return ProgramSettings(); }

const QString kHostKey = QStringLiteral("live/host");
const QString kPortKey = QStringLiteral("live/port");
const QString kRecordFolderKey = QStringLiteral("live/recordFolder");

}  // namespace

ServerAddress SavedServer() {
    const QSettings settings = Settings();
    ServerAddress server;
    const QString host = settings.value(kHostKey, QStringLiteral("localhost")).toString();
    // A host of only blanks becomes localhost; any other host is kept as stored, untrimmed.
    server.host = host.trimmed().isEmpty() ? "localhost" : host.toStdString();
    bool isNumber = false;
    const uint port = settings.value(kPortKey, kUsualKissPort).toUInt(&isNumber);
    // A stored port that is not a number, or is outside 1..65535 (say 0 or 70000), gives
    // kUsualKissPort instead.
    server.port =
        isNumber && port > 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : kUsualKissPort;
    return server;
}

QString SavedRecordFolder() {
    const QString folder = Settings().value(kRecordFolderKey).toString();
    return folder.isEmpty() ? DefaultRecordFolder() : folder;
}

void SaveLiveSettings(const ServerAddress& server, const QString& recordFolder) {
    QSettings settings = Settings();
    settings.setValue(kHostKey, QString::fromStdString(server.host));
    settings.setValue(kPortKey, server.port);
    settings.setValue(kRecordFolderKey, recordFolder);
    settings.sync();
}

}  // namespace hk
