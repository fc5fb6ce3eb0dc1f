#pragma once

#include <QString>

namespace hk {

// The program's own folder in the user's data folder, $XDG_DATA_HOME/hkdecoder
// (~/.local/share/hkdecoder): the default archive and the logs opened from it. The program
// makes it, and the folders in it, when first needed.
QString ProgramDataFolder();

// Whether the folder is the program's own or lies in it: made by the program, not the user.
bool InProgramDataFolder(const QString& folder);

// Makes the folder and those above it that are missing; why it could not ("the folder … could
// not be made: …"), or empty when it is there.
QString MakeFolder(const QString& folder);

}  // namespace hk
