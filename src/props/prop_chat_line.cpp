/*
 * Puts a plug-in's text into the chat history, wrapped by display width, and into a two-line
 * ticker, cut by character count. Both split the text on UTF-8 lead bytes, so a multibyte
 * character is never cut in half.
 */
#include "props/prop_chat_line.h"

#include <vector>

namespace vorlan {
namespace {

// The UTF-8 text split into characters (bytes of a broken sequence count
// one character each).
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // The lead byte 0xC3 of "é" gives 2 bytes and a lead from 0xE0 gives 3; a lone continuation
    // byte counts as one.
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + n > text.size()) n = 1;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// Every character outside ASCII is a double-byte character in the code page
// frames use.
int Columns(const std::string& character) {
  return static_cast<uint8_t>(character[0]) < 0x80 ? 1 : 2;
}

}  // namespace

void PushPropTicker(Table& t, const std::string& line) {
  Widget& first = t.window.w("Sysmsg", 0);
  Widget& second = t.window.w("Sysmsg", 1);
  if (second.items.empty()) {
    (first.items.empty() ? first : second).items = {line};
    return;
  }
  first.items = second.items;
  second.items = {line};
}

void AddPropHistoryLine(Table& t, const std::string& text) {
  Widget& history = t.forms["Talk"].w("Text1");
  history.kind = WidgetKind::List;
  std::string line;
  int columns = 0;
  const std::vector<std::string> chars = Characters(text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    line += chars[i];
    columns += Columns(chars[i]);
    // Wide characters count 2, so 22 CJK characters make one 44-column line. A line reaches 45
    // columns when a wide character starts at column 43.
    if (columns >= kChatHistoryColumns || i + 1 == chars.size()) {
      history.items.push_back(line + " ");
      line.clear();
      columns = 0;
    }
  }
  history.topIndex = history.items.empty() ? 0 : static_cast<int>(history.items.size()) - 1;
}

void ShowPropChatLine(Table& t, const std::string& text) {
  AddPropHistoryLine(t, text);
  const std::vector<std::string> chars = Characters(text);
  std::string cut;
  // The ticker is cut at 45 characters, whatever their width.
  for (std::size_t i = 0; i < chars.size() && i < static_cast<std::size_t>(kTickerChars); ++i) {
    cut += chars[i];
  }
  PushPropTicker(t, cut);
}

}  // namespace vorlan
