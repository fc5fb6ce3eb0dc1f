#include "user_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace hk {

QString ConfigFilePath(const QString& programFolder) {
    return SettingsFilePath(programFolder, QStringLiteral("conf.ini"));
}

QString SettingsFilePath(const QString& programFolder, const QString& fileName) {
    const QString beside = QDir(programFolder).filePath(fileName);
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/hkdecoder/") + fileName;
}

QString DefaultImageFolder(const QString& programFolder) {
    // Installed, the program lives in a system folder that its user cannot write.
    const QFileInfo program(programFolder);
    const QString folder = program.isDir() && program.isWritable()
                               ? programFolder
                               : QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Picture names are appended to the folder text as it is.
    return QDir::toNativeSeparators(folder + QLatin1Char('/'));
}

QString DefaultRecordFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace hk
