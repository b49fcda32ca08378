#include "protocol/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace vorlan {
namespace {

// One converter per direction for the whole run; iconv_open is costly and
// the program runs on one thread (the server too: one io_context thread).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as it can; returns false at the first unconvertible or
  // incomplete sequence, leaving `in`/`inLeft` at it.
  bool Run(const char*& in, std::size_t& inLeft, std::string& out) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[512];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      std::size_t rc = iconv(cd_, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
      out.append(buffer, outPtr - buffer);
      if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& FromGbk() {
  static thread_local Converter c("UTF-8", "CP936");
  return c;
}
Converter& ToGbk() {
  static thread_local Converter c("CP936", "UTF-8");
  return c;
}

std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string GbkToUtf8(const uint8_t* data, std::size_t len) {
  std::string out;
  const char* in = reinterpret_cast<const char*>(data);
  std::size_t left = len;
  while (left > 0) {
    if (FromGbk().Run(in, left, out)) break;
    // Skip one undecodable byte (two when it looked like a lead byte with a
    // trail) and mark it, then go on.
    std::size_t skip = (static_cast<unsigned char>(*in) >= 0x81 && left >= 2) ? 2 : 1;
    out += "\xEF\xBF\xBD";
    in += skip;
    left -= skip;
  }
  return out;
}

std::string GbkToUtf8(std::string_view bytes) {
  return GbkToUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string CharToGbk(std::string_view utf8Char) {
  std::string out;
  const char* in = utf8Char.data();
  std::size_t left = utf8Char.size();
  if (!ToGbk().Run(in, left, out)) return {};
  return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
  std::string out;
  for (std::string_view ch : SplitChars(utf8)) {
    std::string g = CharToGbk(ch);
    out += g.empty() ? std::string("?") : g;
  }
  return out;
}

std::vector<std::string_view> SplitChars(std::string_view utf8) {
  std::vector<std::string_view> chars;
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t n = Utf8Length(static_cast<unsigned char>(utf8[i]));
    if (i + n > utf8.size()) n = 1;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
        n = 1;
        break;
      }
    }
    chars.push_back(utf8.substr(i, n));
    i += n;
  }
  return chars;
}

int DisplayColumns(std::string_view utf8) {
  int columns = 0;
  for (std::string_view ch : SplitChars(utf8)) {
    columns += (static_cast<unsigned char>(ch[0]) < 0x80) ? 1 : (CharToGbk(ch).size() == 2 ? 2 : 1);
  }
  return columns;
}

}  // namespace vorlan
