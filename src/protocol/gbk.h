// Conversion between our UTF-8 strings and the GBK (code page 936) bytes that
// frames carry. Only the frame boundary converts; everything inside is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

// Decodes GBK bytes. Bytes that do not form a GBK character become U+FFFD,
// so a peer's garbage never stops a text from being shown.
std::string GbkToUtf8(const uint8_t* data, std::size_t len);
std::string GbkToUtf8(std::string_view bytes);

// The GBK bytes of one character given as UTF-8; empty when GBK has no such
// character.
std::string CharToGbk(std::string_view utf8Char);

// Encodes a whole text; characters that GBK lacks become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// Splits a UTF-8 text into its characters (invalid bytes are single
// characters of their own).
std::vector<std::string_view> SplitChars(std::string_view utf8);

// Display columns of a text: a character whose GBK form has two bytes counts
// 2, every other character 1.
int DisplayColumns(std::string_view utf8);

}  // namespace vorlan
