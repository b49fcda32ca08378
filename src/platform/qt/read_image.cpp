/*
 * Decodes an image with Qt's reader for the named format only; the byte-vector form reads through
 * a read-only buffer over the vector's own storage.
 */
#include "platform/qt/read_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace vorlan::qt {

QImage ReadImage(QIODevice& device, const char* format) {
  QImageReader reader(&device, format);
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QImage ReadImage(const std::vector<uint8_t>& bytes, const char* format) {
  // No copy: the bytes must stay unchanged until the read returns.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  return ReadImage(buffer, format);
}

}  // namespace vorlan::qt
