#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "channel_limits.h"

class QAction;
class QMenu;
class QWidget;

namespace hk {

class FileChooser;

// What the limits command asks of the window.
struct LimitsHooks {
    // The bounds the window shows values against from now on.
    std::function<void(const Limits&)> apply;
    std::function<void(const QString&)> showStatus;
};

// Where the window's limits come from: the file chosen in View > Limits… (kept in the
// settings), else limits.ini where conf.ini is looked for. A choice is read at once; a file
// that cannot be read leaves the limits in force as they were.
class LimitsCommand : public QObject {
    Q_OBJECT

  public:
    LimitsCommand(FileChooser& chooser, QMenu* viewMenu, LimitsHooks hooks, QWidget* window);

    QAction* MnuLimits = nullptr;

    // Reads the limits at start; what of the file could not be used, for the status line, or
    // empty.
    QString ReadAtStart(const QString& programFolder);
    // View > Limits…: the file chooser, then the file chosen read and kept.
    void Choose();
    // The limits file in force (or looked for), empty before the start.
    const QString& File() const { return file_; }

  private:
    FileChooser& chooser_;
    LimitsHooks hooks_;
    QWidget* window_;
    QString file_;
};

}  // namespace hk
