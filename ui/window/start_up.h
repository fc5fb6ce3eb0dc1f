#pragma once

#include <QString>

#include "server_address.h"

namespace hk {

class Form1;

// The window's load handler: captions and units of the grid, the default image folder, then
// conf.ini from the program folder or the user's configuration folder (image folder and
// whether "S" is shown), and the limits file chosen in View > Limits…, else limits.ini found
// the same way.
void StartUp(Form1& form, const QString& programFolder);

// Connects at start (a station started at boot), as File > Connect to KISS Server… does,
// recording into the folder, or into the folder used last when it is empty. A folder that
// cannot be recorded in is told on the status line.
void ConnectAtStart(Form1& form, const ServerAddress& server, const QString& recordFolder);

}  // namespace hk
