/*
 * Picks and reads the limits file that the window's values are shown against, and hands the parsed
 * bounds to the window through the apply hook. At start, ReadAtStart uses the saved choice, else
 * limits.ini in the settings folder, and applies whatever was parsed even when the read reported a
 * failure. Choose reads a newly chosen file and applies and saves it only when the read did not
 * fail. file_ holds the path last read and is passed to the chooser.
 */
#include "limits_command.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "file_chooser.h"
#include "limits_file.h"
#include "program_settings.h"
#include "qt_texts.h"
#include "user_folders.h"

namespace hk {

LimitsCommand::LimitsCommand(FileChooser& chooser, QMenu* viewMenu, LimitsHooks hooks,
                             QWidget* window)
    : QObject(window), chooser_(chooser), hooks_(std::move(hooks)), window_(window) {
    MnuLimits = viewMenu->addAction(QStringLiteral("&Limits…"));
    MnuLimits->setObjectName(QStringLiteral("MnuLimits"));
    connect(MnuLimits, &QAction::triggered, this, &LimitsCommand::Choose);
}

QString LimitsCommand::ReadAtStart(const QString& programFolder) {
    const QString chosen = SavedLimitsFile();
    file_ =
        chosen.isEmpty() ? SettingsFilePath(programFolder, QStringLiteral("limits.ini")) : chosen;
    const LimitsFile read = ReadLimitsFile(PathBytes(file_));
    hooks_.apply(read.parsed.limits);
    // With no saved choice, any problem of the default file is worded by LimitsFileProblem and
    // named only as limits.ini, not by its full path.
    if (chosen.isEmpty()) {
        return QString::fromStdString(LimitsFileProblem(read, "limits.ini"));
    }
    // A file the user chose is missed when it is gone.
    if (read.failure && read.failure->cause == Cause::Missing) {
        // A missing chosen file gets its own message with the native-separator path and the
        // failure text; every other outcome goes through LimitsFileProblem below.
        return QStringLiteral("%1 not read: %2")
            .arg(QDir::toNativeSeparators(chosen),
                 QString::fromLocal8Bit(read.failure->text.c_str()));
    }
    return QString::fromStdString(
        LimitsFileProblem(read, PathBytes(QDir::toNativeSeparators(chosen))));
}

void LimitsCommand::Choose() {
    const QString chosen = chooser_.ChooseLimitsFile(window_, file_);
    if (chosen.isEmpty()) {
        return;
    }
    const QString shown = QDir::toNativeSeparators(chosen);
    const LimitsFile read = ReadLimitsFile(PathBytes(chosen));
    // Unlike at start, a failed read applies nothing and leaves file_ and the saved choice
    // unchanged, so the previous limits stay in force.
    if (read.failure) {
        hooks_.showStatus(QStringLiteral("%1 could not be read: %2; the limits stay as they were")
                              .arg(shown, QString::fromLocal8Bit(read.failure->text.c_str())));
        return;
    }
    file_ = chosen;
    // The choice is saved only after a read without failure, so the next start reads this file.
    SaveLimitsFile(chosen);
    hooks_.apply(read.parsed.limits);
    QString said = QStringLiteral("Limits read from %1").arg(shown);
    // The full path is already in the message, so the appended problem names the file by its name
    // alone.
    const std::string name = PathBytes(QFileInfo(chosen).fileName());
    if (const std::string problem = LimitsFileProblem(read, name); !problem.empty()) {
        said += QStringLiteral("; ") + QString::fromStdString(problem);
    }
    hooks_.showStatus(said);
}

}  // namespace hk
