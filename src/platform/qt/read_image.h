// Decoding an image whose format is known ("png", "ppm") with Qt's own
// decoder. Left to guess, Qt loads every image-format plug-in on the system
// to ask each whether it reads the bytes: milliseconds, before the first
// picture. Safe on any thread.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

class QIODevice;

namespace vorlan::qt {

// A null image when the bytes are not an image of that format.
QImage ReadImage(QIODevice& device, const char* format);
QImage ReadImage(const std::vector<uint8_t>& bytes, const char* format);

}  // namespace vorlan::qt
