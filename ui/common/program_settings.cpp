#include "program_settings.h"

#include <QDir>
#include <QFileInfo>

namespace hk {

namespace {

const QString kLogFolderKey = QStringLiteral("open/logFolder");
const QString kRedNotificationsKey = QStringLiteral("live/redLimitNotifications");

}  // namespace

QSettings ProgramSettings() {
    return QSettings(QStringLiteral("hkdecoder"), QStringLiteral("hkdecoder"));
}

QString LastLogFolder() {
    const QString folder = ProgramSettings().value(kLogFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberLogFolder(const QStringList& chosen) {
    if (chosen.isEmpty()) {
        return;
    }
    QSettings settings = ProgramSettings();
    settings.setValue(kLogFolderKey, QFileInfo(chosen.front()).absolutePath());
    settings.sync();
}

bool RedLimitNotificationsOn() {
    return ProgramSettings().value(kRedNotificationsKey, true).toBool();
}

void SetRedLimitNotificationsOn(bool on) {
    QSettings settings = ProgramSettings();
    settings.setValue(kRedNotificationsKey, on);
    settings.sync();
}

}  // namespace hk
