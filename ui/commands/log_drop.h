#pragma once

#include <QStringList>

class QMimeData;

namespace hk {

// Whether a drag brings files or folders from the file manager.
bool BringsFiles(const QMimeData& data);

// The logs a drop names, as the open dialog would list them: the files as they are, and of each
// folder the logs inside it that the dialog's filter shows (not those of folders within it).
QStringList LogsDropped(const QMimeData& data);

}  // namespace hk
