#include "program_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include "archive_store.h"

namespace hk {

namespace {

const QString kLogFolderKey = QStringLiteral("open/logFolder");
const QString kArchiveUrlKey = QStringLiteral("archive/url");
const QString kStationKey = QStringLiteral("archive/station");
const QString kAddLiveKey = QStringLiteral("archive/addLiveBeacons");

QString WithoutPassword(const QString& url) {
    return QString::fromStdString(archive::UrlWithoutPassword(url.toStdString()));
}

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

QString DefaultArchiveUrl() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/hkdecoder/archive.sqlite");
}

ArchiveSettings SavedArchiveSettings() {
    const QSettings settings = ProgramSettings();
    ArchiveSettings saved{
        .url = WithoutPassword(settings.value(kArchiveUrlKey).toString().trimmed()),
        .station = settings.value(kStationKey).toString().trimmed(),
        .addLiveBeacons = settings.value(kAddLiveKey, false).toBool()};
    if (saved.url.isEmpty()) {
        saved.url = DefaultArchiveUrl();
    }
    if (saved.station.isEmpty()) {
        saved.station = QSysInfo::machineHostName();
    }
    return saved;
}

void SaveArchiveSettings(const ArchiveSettings& chosen) {
    QSettings settings = ProgramSettings();
    settings.setValue(kArchiveUrlKey, WithoutPassword(chosen.url.trimmed()));
    settings.setValue(kStationKey, chosen.station.trimmed());
    settings.setValue(kAddLiveKey, chosen.addLiveBeacons);
    settings.sync();
}

}  // namespace hk
