#include "start_up.h"

#include <QApplication>
#include <QDir>

#include "config_file.h"
#include "form1.h"
#include "qt_texts.h"
#include "saving_commands.h"
#include "window_font.h"

namespace hk {

void StartUp(Form1& form, const QString& programFolder) {
    // Menus, dialogs and message boxes are windows of their own and take the program's face,
    // not the main window's.
    QApplication::setFont(WindowFont());
    form.InitChannelLabels();
    // Screenshot names are appended to the folder text as it is, so it ends with a separator.
    const QString folder = QDir::toNativeSeparators(programFolder + QLatin1Char('/'));
    form.saving().SetImageFolder(PathBytes(folder));

    const ConfigSettings settings =
        ReadConfigFile(PathBytes(QDir(programFolder).filePath(QStringLiteral("conf.ini"))));
    if (settings.imagePath) {
        form.saving().SetImageFolder(*settings.imagePath);
    }
    form.ShowScreenshotButton(settings.screenshotButton.value_or(true));
}

}  // namespace hk
