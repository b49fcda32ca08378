// A picture kept as the pixels the renderer draws: a 20-byte header
// ("VRP1", then width, height, bytes per line and the QImage format, each a
// little-endian 32-bit number) and the rows. Reading one costs a copy, no
// decoding and no conversion: the pictures of the table's first frame are
// stored this way, the rest as PNG.
#pragma once

#include <QByteArray>
#include <QImage>

namespace vorlan::qt {

// The image in the form QPixmap keeps on a raster screen: RGB32 when it has
// no alpha channel, premultiplied ARGB32 otherwise. Null for a null image.
QByteArray EncodeRawPicture(const QImage& image);
// A copy of the pixels; a null image when the bytes are not such a picture
// (wrong tag, a format other than those two, sizes that do not add up).
QImage DecodeRawPicture(const uchar* data, qsizetype size);

}  // namespace vorlan::qt
