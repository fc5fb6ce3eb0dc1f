/*
 * Runs the window's start: program font, grid labels, image folder, conf.ini and the limits file.
 * StartUp gathers their problems into one status line. ConnectAtStart only starts the live
 * connection.
 */
#include "start_up.h"

#include <QApplication>

#include "config_file.h"
#include "form1.h"
#include "limits_command.h"
#include "live_input.h"
#include "live_settings.h"
#include "qt_texts.h"
#include "saving_commands.h"
#include "user_folders.h"
#include "window_font.h"

namespace hk {

void StartUp(Form1& form, const QString& programFolder) {
    // Menus, dialogs and message boxes are windows of their own and take the program's face,
    // not the main window's.
    QApplication::setFont(WindowFont());
    form.InitChannelLabels();
    // The default folder is set first so that it holds when conf.ini gives no image path.
    form.saving().SetImageFolder(PathBytes(DefaultImageFolder(programFolder)));

    const ConfigSettings settings = ReadConfigFile(PathBytes(ConfigFilePath(programFolder)));
    if (settings.imagePath) {
        form.saving().SetImageFolder(*settings.imagePath);
    }
    // Without a setting, the S button is shown.
    form.ShowScreenshotButton(settings.screenshotButton.value_or(true));

    QStringList problems;
    for (const QString& problem : {QString::fromStdString(settings.problem),
                                   form.limitsCommand().ReadAtStart(programFolder)}) {
        if (!problem.isEmpty()) {
            problems.append(problem);
        }
    }
    // Problems are joined with semicolons; when there are none, the status line is left as it was.
    if (!problems.isEmpty()) {
        form.SetStatus(problems.join(QStringLiteral("; ")));
    }
}

void ConnectAtStart(Form1& form, const ServerAddress& server, const QString& recordFolder) {
    form.live().Connect(server, recordFolder.isEmpty() ? SavedRecordFolder() : recordFolder);
}

}  // namespace hk
