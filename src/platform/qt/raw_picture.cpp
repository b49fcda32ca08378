/*
 * Packs a QImage into a tag, four little-endian 32-bit header fields and its raw rows, and unpacks
 * such bytes only after checking the tag, the format and that the sizes add up exactly.
 */
#include "platform/qt/raw_picture.h"

#include <QtEndian>

#include <cstring>

namespace vorlan::qt {
namespace {

constexpr char kTag[4] = {'V', 'R', 'P', '1'};
constexpr qsizetype kHeaderSize = 20;
// With both sides capped, the largest body is 16384 rows of 65536 bytes, 2^30 bytes.
constexpr quint32 kLargestSide = 16384;

void Put(QByteArray& out, quint32 value) {
  const quint32 le = qToLittleEndian(value);
  out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

quint32 Get(const uchar* at) { return qFromLittleEndian<quint32>(at); }

}  // namespace

QByteArray EncodeRawPicture(const QImage& image) {
  if (image.isNull()) return {};
  const QImage pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                      : QImage::Format_RGB32);
  // Both accepted formats take 4 bytes a pixel, so an image 3 pixels wide stores 12 bytes a row.
  const auto rowBytes = static_cast<qsizetype>(pixels.width()) * 4;
  QByteArray out(kTag, sizeof kTag);
  Put(out, static_cast<quint32>(pixels.width()));
  Put(out, static_cast<quint32>(pixels.height()));
  Put(out, static_cast<quint32>(rowBytes));
  Put(out, static_cast<quint32>(pixels.format()));
  out.reserve(kHeaderSize + rowBytes * pixels.height());
  for (int y = 0; y < pixels.height(); ++y) {
    out.append(reinterpret_cast<const char*>(pixels.constScanLine(y)), rowBytes);
  }
  return out;
}

QImage DecodeRawPicture(const uchar* data, qsizetype size) {
  if (!data || size < kHeaderSize || std::memcmp(data, kTag, sizeof kTag) != 0) return {};
  const quint32 width = Get(data + 4), height = Get(data + 8), rowBytes = Get(data + 12);
  const quint32 format = Get(data + 16);
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return {};
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return {};
  // The total must match exactly, so a cut-off or padded buffer is refused: a 2 by 3 image has
  // rowBytes 8 and size 20 + 24 = 44.
  if (rowBytes != width * 4 || size != kHeaderSize + static_cast<qsizetype>(rowBytes) * height) return {};
  QImage image(static_cast<int>(width), static_cast<int>(height), static_cast<QImage::Format>(format));
  // Allocation can still fail for a large image, which gives a null QImage.
  if (image.isNull()) return {};
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(image.scanLine(y), data + kHeaderSize + static_cast<qsizetype>(rowBytes) * y, rowBytes);
  }
  return image;
}

}  // namespace vorlan::qt
