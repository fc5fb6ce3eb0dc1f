#pragma once

#include <QSettings>
#include <QStringList>

#include "share_settings.h"

namespace hk {

// The program's own settings file, $XDG_CONFIG_HOME/hkdecoder/hkdecoder.conf: beside conf.ini,
// which the user may edit by hand.
QSettings ProgramSettings();

// The folder the open dialog starts in: the one logs were last chosen from, while it is there;
// empty before (the dialog then starts where the program was started).
QString LastLogFolder();
// Remembers the folder of the first of the chosen logs.
void RememberLogFolder(const QStringList& chosen);

// File > Sharing…: whether live beacons are shared, and with whom, from where.
struct SavedSharing {
    bool enabled = false;
    ShareSettings settings;
};
SavedSharing LoadSharing();
void SaveSharing(const SavedSharing& sharing);

// Whether a red crossing in a live pass raises a desktop notification (on at first).
bool RedLimitNotificationsOn();
void SetRedLimitNotificationsOn(bool on);

// View > Limits…: the limits file chosen; empty until one is (limits.ini is looked for then,
// where conf.ini is). An empty path forgets the choice.
QString SavedLimitsFile();
void SaveLimitsFile(const QString& path);

// Where beacons are archived and under which station name. Nothing is added on its own until
// the user turns live adding on.
struct ArchiveSettings {
    // A path, "sqlite:PATH" or a PostgreSQL URL; never with a password in it.
    QString url;
    QString station;
    bool addLiveBeacons = false;

    friend bool operator==(const ArchiveSettings&, const ArchiveSettings&) = default;
};

// $XDG_DATA_HOME/hkdecoder/archive.sqlite.
QString DefaultArchiveUrl();
// The saved settings; the default archive and the host name until the user sets others.
ArchiveSettings SavedArchiveSettings();
// Keeps the settings, the URL without any password (libpq takes it from its own places).
void SaveArchiveSettings(const ArchiveSettings& settings);

}  // namespace hk
