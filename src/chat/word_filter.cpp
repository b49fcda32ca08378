/*
 * Loads a list of banned words from a file, one per line, and erases every occurrence of each word
 * from chat text, applying the words in list order.
 */
#include "chat/word_filter.h"

#include <fstream>

namespace vorlan {

std::string FilterChatText(const std::vector<std::string>& words, std::string text) {
  for (const std::string& word : words) {
    if (word.empty()) continue;
    // UTF-8 never matches in the middle of a character, so a byte search
    // compares whole characters.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
      text.erase(at, word.size());
    }
  }
  return text;
}

std::vector<std::string> LoadWordList(const std::string& path) {
  std::vector<std::string> words;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // A UTF-8 byte order mark is stripped only before the first word is kept.
    if (words.empty() && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.pop_back();
    }
    const std::size_t start = line.find_first_not_of(" \t");
    // Blank lines and "#" lines are skipped; a file that cannot be read gives an empty list.
    if (start == std::string::npos || line[start] == '#') continue;
    words.push_back(line.substr(start));
  }
  return words;
}

}  // namespace vorlan
