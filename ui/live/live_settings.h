#pragma once

#include <QString>

#include "server_address.h"

namespace hk {

// What the connect dialog remembers between runs, in the user's configuration folder: the
// server last connected to (localhost:8001 at first) and the folder receive logs are
// recorded in (the user's Documents folder at first).
ServerAddress SavedServer();
QString SavedRecordFolder();
void SaveLiveSettings(const ServerAddress& server, const QString& recordFolder);

}  // namespace hk
