#pragma once

#include <QImage>
#include <QString>

namespace hk {

// Saves the capture as a BMP file; returns an error text naming the path and the reason, or
// an empty text. The file appears only once it is complete.
QString SaveBitmapFile(const QImage& capture, const QString& path);

// Saves the capture as an indexed PNG with the window background transparent (at most 256
// colours); returns an error text or an empty text.
QString SaveTransparentPng(const QImage& capture, const QString& path);

}  // namespace hk
