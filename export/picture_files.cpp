/*
 * Writes captures as BMP or as transparent indexed PNG through QSaveFile, so the file at the path
 * is replaced only on commit; each failure returns a text naming the path and Qt's reason.
 */
#include "picture_files.h"

#include <QImageWriter>
#include <QSaveFile>

#include "screenshot_palette.h"

namespace hk {

namespace {

QString Failure(const QString& path, const QString& reason) {
    return QStringLiteral("could not write %1: %2").arg(path, reason);
}

// The format is always named: the file's ending says nothing about what is written.
QString WriteImage(const QImage& image, const QString& path, const char* format) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Failure(path, file.errorString());
    }
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        // Discards the temporary file, so nothing partial takes the path's place.
        file.cancelWriting();
        return Failure(path, writer.errorString());
    }
    if (!file.commit()) {
        return Failure(path, file.errorString());
    }
    return {};
}

}  // namespace

QString SaveBitmapFile(const QImage& capture, const QString& path) {
    // The BMP always gets 32-bit RGB, whatever format the capture comes in.
    return WriteImage(capture.convertToFormat(QImage::Format_RGB32), path, "BMP");
}

QString SaveTransparentPng(const QImage& capture, const QString& path) {
    return WriteImage(ToTransparentIndexed(capture), path, "PNG");
}

}  // namespace hk
