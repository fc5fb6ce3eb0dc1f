#include "start_up.h"

#include <QDir>

#include "config_file.h"
#include "form1.h"
#include "qt_texts.h"
#include "saving_commands.h"

namespace hk {

void StartUp(Form1& form, const QString& programFolder) {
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
    if (!settings.problem.empty()) {
        form.SetStatus(QString::fromStdString(settings.problem));
    }
}

}  // namespace hk
