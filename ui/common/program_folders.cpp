/*
 * Finds the program's data folder under the user's data location, tells whether a path lies inside
 * it, and makes folders, saying why when one cannot be made.
 */
#include "program_folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace hk {

QString ProgramDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/hkdecoder");
}

bool InProgramDataFolder(const QString& folder) {
    const QString own = QDir::cleanPath(ProgramDataFolder());
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    // Checking against own plus "/" keeps a sibling such as ".../hkdecoder2" from counting as
    // inside.
    return path == own || path.startsWith(own + QLatin1Char('/'));
}

QString MakeFolder(const QString& folder) {
    std::error_code error;
    const std::filesystem::path path(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(path, error);
    // The second check catches a path that exists but is not a folder.
    if (!error && std::filesystem::is_directory(path, error)) {
        return {};
    }
    // A file where a folder should be leaves no error code of its own.
    const QString why = error ? QString::fromLocal8Bit(error.message().c_str())
                              : QStringLiteral("a file of that name is in the way");
    return QStringLiteral("the folder %1 could not be made: %2")
        .arg(QDir::toNativeSeparators(folder), why);
}

}  // namespace hk
