#pragma once

#include <QString>

namespace hk {

// The conf.ini that is read: the one beside the program when it is there, else the one in
// the user's configuration folder ($XDG_CONFIG_HOME/hkdecoder/conf.ini), which may be absent.
QString ConfigFilePath(const QString& programFolder);
// Any settings file found as conf.ini is (limits.ini).
QString SettingsFilePath(const QString& programFolder, const QString& fileName);

// Where pictures go when conf.ini names no folder, ending with a separator: the program's
// folder while it can be written, else the user's Pictures folder.
QString DefaultImageFolder(const QString& programFolder);

// Where receive logs are recorded until the user names a folder: the user's Documents folder.
QString DefaultRecordFolder();

}  // namespace hk
