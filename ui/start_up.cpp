#include "start_up.h"

#include <QApplication>

#include "config_file.h"
#include "form1.h"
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
    form.saving().SetImageFolder(PathBytes(DefaultImageFolder(programFolder)));

    const ConfigSettings settings = ReadConfigFile(PathBytes(ConfigFilePath(programFolder)));
    if (settings.imagePath) {
        form.saving().SetImageFolder(*settings.imagePath);
    }
    form.ShowScreenshotButton(settings.screenshotButton.value_or(true));
    if (!settings.problem.empty()) {
        form.SetStatus(QString::fromStdString(settings.problem));
    }
}

}  // namespace hk
