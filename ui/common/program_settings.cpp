#include "program_settings.h"

#include <QDir>
#include <QFileInfo>

namespace hk {

namespace {

const QString kLogFolderKey = QStringLiteral("open/logFolder");

}  // namespace

QSettings ProgramSettings() {
    return QSettings(QStringLiteral("hkdecoder"), QStringLiteral("hkdecoder"));
}

QString LastLogFolder() {
    const QString folder = ProgramSettings().value(kLogFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberLogFolder(const QStringList& chosen) {
    if (chosen.isEmpty()) {
        return;
    }
    QSettings settings = ProgramSettings();
    settings.setValue(kLogFolderKey, QFileInfo(chosen.front()).absolutePath());
    settings.sync();
}

}  // namespace hk
