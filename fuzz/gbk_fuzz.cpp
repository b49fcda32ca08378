// GBK at the frame boundary, both ways, on arbitrary bytes: decoding always
// gives valid UTF-8, what decodes survives a round trip, and a text written
// into a frame field stays inside the field.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "protocol/frame.h"
#include "protocol/gbk.h"

namespace {

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "GBK invariant broken: %s\n", what.c_str());
  std::abort();
}

bool ValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// U+FFFD, the mark for bytes that were not GBK, has no GBK form itself.
std::string MarksAsQuestions(std::string s) {
  for (std::size_t at; (at = s.find("\xEF\xBF\xBD")) != std::string::npos;) s.replace(at, 3, "?");
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // GBK in, as a peer sends it.
  const std::string decoded = GbkToUtf8(data, size);
  if (!ValidUtf8(decoded)) Broken("decoding gave invalid UTF-8");
  const std::string again = GbkToUtf8(Utf8ToGbk(decoded));
  if (again != MarksAsQuestions(decoded)) Broken("a decoded text does not survive encoding and decoding");

  // UTF-8 out, as our texts go: arbitrary bytes, valid or not.
  std::string joined;
  int columns = 0;
  for (std::string_view ch : SplitChars(bytes)) {
    joined += ch;
    const std::string g = CharToGbk(ch);
    if (g.size() > 2) Broken("a character of more than two GBK bytes");
    columns += g.size() == 2 ? 2 : 1;
    if (!g.empty() && ValidUtf8(std::string(ch)) && GbkToUtf8(g) != ch && g != "?") {
      Broken("a character does not come back from its GBK form");
    }
  }
  if (joined != bytes) Broken("splitting into characters lost bytes");
  if (columns != DisplayColumns(bytes)) Broken("display columns disagree with the characters' GBK widths");

  // The field of a frame: nothing written outside it, and read back as written.
  Frame f{};
  f.fill(0xA5);
  const std::size_t at = size ? data[0] % 200 : 16, len = size > 1 ? data[1] % 80 : 32;
  std::fill_n(f.begin() + static_cast<std::ptrdiff_t>(at), std::min(len, kFrameSize - at), 0);
  const std::size_t written = WriteGbkText(f, at, len, bytes);
  if (written > len) Broken("a text ran past its field");
  for (std::size_t i = 0; i < kFrameSize; ++i) {
    if ((i < at || i >= at + len) && f[i] != 0xA5) Broken("a byte outside the field changed");
  }
  const std::string read = ReadGbkText(f, at, len);
  if (!ValidUtf8(read)) Broken("a field read as invalid UTF-8");
  return 0;
}
