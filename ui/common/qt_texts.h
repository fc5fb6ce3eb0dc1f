#pragma once

#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace hk {

// Frame texts and the channel table hold one byte per character (Latin-1).
inline QString FromLatin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Paths are the file system's own bytes.
inline std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
inline QString PathText(const std::string& path) { return QFile::decodeName(path.c_str()); }

}  // namespace hk
