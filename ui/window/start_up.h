#pragma once

#include <QString>

namespace hk {

class Form1;

// The window's load handler: captions and units of the grid, the default image folder, then
// conf.ini from the program folder or the user's configuration folder (image folder and
// whether "S" is shown), and limits.ini found the same way.
void StartUp(Form1& form, const QString& programFolder);

}  // namespace hk
