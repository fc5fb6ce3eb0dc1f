/*
 * Turns the URLs of a drag into the log paths a drop opens: local files as they are, and local
 * folders expanded to the files directly inside them that match the log pattern, sorted by name.
 */
#include "log_drop.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "file_chooser.h"

namespace hk {

bool BringsFiles(const QMimeData& data) {
    if (!data.hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = data.urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

QStringList LogsDropped(const QMimeData& data) {
    QStringList logs;
    for (const QUrl& url : data.urls()) {
        // URLs that are not local files are skipped, so a drop without any yields an empty list.
        if (!url.isLocalFile()) {
            continue;
        }
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isDir()) {
            logs.append(path);
            continue;
        }
        const QDir folder(path);
        for (const QString& name :
             folder.entryList({QString::fromLatin1(kLogFilePattern)}, QDir::Files, QDir::Name)) {
            logs.append(folder.filePath(name));
        }
    }
    return logs;
}

}  // namespace hk
