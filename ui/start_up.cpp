#include "start_up.h"

#include <QFile>

#include "config_file.h"
#include "form1.h"
#include "user_folders.h"

namespace hk {

void StartUp(Form1& form, ProgramState& state, const QString& programFolder) {
    form.InitChannelLabels();
    state.ImageFolder = QFile::encodeName(DefaultImageFolder(programFolder)).toStdString();

    const ConfigSettings settings =
        ReadConfigFile(QFile::encodeName(ConfigFilePath(programFolder)).toStdString());
    if (settings.imagePath) {
        state.ImageFolder = *settings.imagePath;
    }
    form.ShowScreenshotButton(settings.screenshotButton.value_or(true));
}

}  // namespace hk
