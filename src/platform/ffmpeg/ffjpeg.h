#pragma once
// Pictures packed as JPEG images with full colour resolution (4:4:4), in memory: the usual 4:2:0
// halves the colour of a preview-size picture once more and smears its colour edges.

#include <QByteArray>
#include <QImage>

namespace ffjpeg {

// Empty when the picture cannot be packed.
QByteArray pack(const QImage& picture);
// A Format_RGB32 image; null when `jpeg` does not decode.
QImage unpack(const QByteArray& jpeg);

} // namespace ffjpeg
