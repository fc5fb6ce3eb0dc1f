#include "start_up.h"

#include <QDir>
#include <QFile>

#include "config_file.h"
#include "form1.h"

namespace hk {

void StartUp(Form1& form, ProgramState& state, const QString& programFolder) {
    form.InitChannelLabels();
    // Screenshot names are appended to the folder text as it is, so it ends with a separator.
    const QString folder = QDir::toNativeSeparators(programFolder + QLatin1Char('/'));
    state.ImageFolder = QFile::encodeName(folder).toStdString();

    const ConfigSettings settings = ReadConfigFile(
        QFile::encodeName(QDir(programFolder).filePath(QStringLiteral("conf.ini"))).toStdString());
    if (settings.imagePath) {
        state.ImageFolder = *settings.imagePath;
    }
    form.ShowScreenshotButton(settings.screenshotButton.value_or(true));
    if (!settings.problem.empty()) {
        form.SetStatus(QString::fromStdString(settings.problem));
    }
}

}  // namespace hk
