/*
 * Reads and writes the program's lasting settings, all through one QSettings store. Each saver
 * opens the store, sets its keys and syncs it at once. Each loader falls back to a default when a
 * key is missing: sharing off, notifications on, the program's own archive file and the machine's
 * host name. Sharing read from the file is turned off when ShareSettingsProblem finds fault with
 * it, so a hand-edited file cannot enable sharing that the dialog would have refused.
 */
#include "program_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>

#include "archive_store.h"

#include "channel_table.h"
#include "program_folders.h"

namespace hk {

namespace {

const QString kLogFolderKey = QStringLiteral("open/logFolder");
const QString kRedNotificationsKey = QStringLiteral("live/redLimitNotifications");
const QString kLimitsFileKey = QStringLiteral("window/limitsFile");

// One key per spacecraft: "sharing/norad/" followed by that spacecraft's name from kSpacecraft.
QString NoradKey(const char* spacecraft) {
    return QStringLiteral("sharing/norad/") + QString::fromLatin1(spacecraft);
}

const QString kArchiveUrlKey = QStringLiteral("archive/url");
const QString kStationKey = QStringLiteral("archive/station");
const QString kAddLiveKey = QStringLiteral("archive/addLiveBeacons");

// Applied on load as well as on save, so a URL written into the file by hand goes through the same
// filter.
QString WithoutPassword(const QString& url) {
    return QString::fromStdString(archive::UrlWithoutPassword(url.toStdString()));
}

}  // namespace

SavedSharing LoadSharing() {
    const QSettings settings = ProgramSettings();
    SavedSharing sharing;
    sharing.enabled = settings.value(QStringLiteral("sharing/enabled"), false).toBool();
    sharing.settings.serverUrl =
        settings.value(QStringLiteral("sharing/url")).toString().toStdString();
    sharing.settings.station =
        settings.value(QStringLiteral("sharing/station")).toString().toStdString();
    sharing.settings.locator.latitude =
        settings.value(QStringLiteral("sharing/latitude"), 0).toDouble();
    sharing.settings.locator.longitude =
        settings.value(QStringLiteral("sharing/longitude"), 0).toDouble();
    // Only a number that parses gets an entry; a missing or malformed value leaves the spacecraft
    // out of the map rather than storing zero.
    for (const Spacecraft& spacecraft : kSpacecraft) {
        const auto number =
            ParseNoradNumber(settings.value(NoradKey(spacecraft.name)).toString().toStdString());
        if (number) {
            sharing.settings.norad[spacecraft.name] = *number;
        }
    }
    // A file edited by hand shares nothing it would not have accepted in the dialog.
    if (ShareSettingsProblem(sharing.settings)) {
        sharing.enabled = false;
    }
    return sharing;
}

void SaveSharing(const SavedSharing& sharing) {
    QSettings settings = ProgramSettings();
    settings.setValue(QStringLiteral("sharing/enabled"), sharing.enabled);
    settings.setValue(QStringLiteral("sharing/url"),
                      QString::fromStdString(sharing.settings.serverUrl));
    settings.setValue(QStringLiteral("sharing/station"),
                      QString::fromStdString(sharing.settings.station));
    settings.setValue(QStringLiteral("sharing/latitude"), sharing.settings.locator.latitude);
    settings.setValue(QStringLiteral("sharing/longitude"), sharing.settings.locator.longitude);
    // Every spacecraft's key is written, as an empty string when it has no number. A number
    // removed in the dialog is therefore overwritten, and LoadSharing finds nothing to parse for
    // it.
    for (const Spacecraft& spacecraft : kSpacecraft) {
        const auto number = sharing.settings.norad.find(spacecraft.name);
        settings.setValue(NoradKey(spacecraft.name), number == sharing.settings.norad.end()
                                                         ? QString()
                                                         : QString::number(number->second));
    }
    settings.sync();
}

QSettings ProgramSettings() {
    // The organisation and application names are the same, which gives the
    // "hkdecoder/hkdecoder.conf" file that the header names.
    return QSettings(QStringLiteral("hkdecoder"), QStringLiteral("hkdecoder"));
}

QString LastLogFolder() {
    const QString folder = ProgramSettings().value(kLogFolderKey).toString();
    // A remembered folder that was since removed, or is not a directory, gives an empty result so
    // the dialog does not start in a missing place.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberLogFolder(const QStringList& chosen) {
    if (chosen.isEmpty()) {
        return;
    }
    QSettings settings = ProgramSettings();
    // Only the folder of the first chosen path is kept.
    settings.setValue(kLogFolderKey, QFileInfo(chosen.front()).absolutePath());
    settings.sync();
}

bool RedLimitNotificationsOn() {
    // True when the key was never written.
    return ProgramSettings().value(kRedNotificationsKey, true).toBool();
}

void SetRedLimitNotificationsOn(bool on) {
    QSettings settings = ProgramSettings();
    settings.setValue(kRedNotificationsKey, on);
    settings.sync();
}

QString SavedLimitsFile() { return ProgramSettings().value(kLimitsFileKey).toString(); }

void SaveLimitsFile(const QString& path) {
    QSettings settings = ProgramSettings();
    // An empty path removes the key rather than storing an empty string; SavedLimitsFile returns
    // an empty string in both cases.
    if (path.isEmpty()) {
        settings.remove(kLimitsFileKey);
    } else {
        settings.setValue(kLimitsFileKey, path);
    }
    settings.sync();
}

QString DefaultArchiveUrl() { return ProgramDataFolder() + QStringLiteral("/archive.sqlite"); }

ArchiveSettings SavedArchiveSettings() {
    const QSettings settings = ProgramSettings();
    // Values are trimmed, so a URL or station made only of spaces counts as unset and falls back
    // below.
    ArchiveSettings saved{
        .url = WithoutPassword(settings.value(kArchiveUrlKey).toString().trimmed()),
        .station = settings.value(kStationKey).toString().trimmed(),
        .addLiveBeacons = settings.value(kAddLiveKey, false).toBool()};
    if (saved.url.isEmpty()) {
        saved.url = DefaultArchiveUrl();
    }
    if (saved.station.isEmpty()) {
        // The host name is returned but not written back, so until the user saves a station the
        // name follows the host.
        saved.station = QSysInfo::machineHostName();
    }
    return saved;
}

void SaveArchiveSettings(const ArchiveSettings& chosen) {
    QSettings settings = ProgramSettings();
    // Trimmed and filtered the same way as on load, so loading gives back what was saved.
    settings.setValue(kArchiveUrlKey, WithoutPassword(chosen.url.trimmed()));
    settings.setValue(kStationKey, chosen.station.trimmed());
    settings.setValue(kAddLiveKey, chosen.addLiveBeacons);
    settings.sync();
}

}  // namespace hk
