// `FiltChat`: the forbidden words of the chat, removed from every line shown.
#pragma once

#include <string>
#include <vector>

namespace vorlan {

// Removes every occurrence of each word, in list order, left to right; each
// removal works on the result of the one before. Exact comparison: an
// upper-case English word does not match its lower-case form.
std::string FilterChatText(const std::vector<std::string>& words, std::string text);

// Reads a word list: UTF-8, one word per line; blank lines and lines
// starting with "#" are skipped. A missing file gives an empty list.
std::vector<std::string> LoadWordList(const std::string& path);

// Where the word list lives beside the program.
inline constexpr const char* kWordListFile = "chat_words.txt";

}  // namespace vorlan
