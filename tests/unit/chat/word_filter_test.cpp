/*
 * Tests the chat word filter. FilterChatText removes each listed word in list order,
 * case-sensitively, from whatever the words before it left. LoadWordList reads a list file,
 * skipping a leading byte-order mark, comments and blank lines. The last test checks the shipped
 * list, whose order must keep a shorter word from breaking up a longer one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "chat/word_filter.h"

namespace vorlan {
namespace {

// Every occurrence of a word is removed before the next word is tried, and the joined text is not
// scanned again: "aabb" loses its inner "ab" and keeps the "ab" that the removal joins.
TEST(FilterChatText, RemovesWordsInListOrderExactly) {
  const std::vector<std::string> words = {"王八羔子", "王八", "fuck", "ab"};
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"the long word goes whole", "你这王八羔子！", "你这！"},
      {"its stem alone", "王八蛋", "蛋"},
      {"every occurrence", "王八王八x王八", "x"},
      {"inside a longer word", "motherfucker", "mother" "er"},
      {"upper case passes", "FUCK Fuck", "FUCK Fuck"},
      {"each word works on what the one before left", "王八羔fuck子", "羔子"},
      {"no rescan of the joined text", "aabb", "ab"},
      {"nothing to remove", "你好", "你好"},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterChatText(words, c.in), c.out) << c.what;
}

TEST(FilterChatText, OrderDecidesWhatRemains) {
  // The stem first would leave the rest of the longer word standing.
  EXPECT_EQ(FilterChatText({"王八", "王八羔子"}, "王八羔子"), "羔子");
}

// The file opens with a byte-order mark and has a padded entry ending in CR LF; entries come back
// trimmed. Once the file is removed, loading gives an empty list.
TEST(LoadWordList, SkipsCommentsAndBlanksAndMissingFiles) {
  const std::string path = ::testing::TempDir() + "/words.txt";
  std::ofstream(path) << "\xEF\xBB\xBF# a comment\n\n  spaced \r\n傻逼\n#\n";
  EXPECT_EQ(LoadWordList(path), (std::vector<std::string>{"spaced", "傻逼"}));
  std::remove(path.c_str());
  EXPECT_TRUE(LoadWordList(path).empty());
}

TEST(LoadWordList, TheShippedListPutsLongerWordsFirst) {
  const auto words = LoadWordList(std::string(VORLAN_SOURCE_DIR) + "/data/common/chat_words.txt");
  ASSERT_GE(words.size(), 10u);
  // No word may contain one that stands before it: that one would cut it up.
  for (std::size_t i = 0; i < words.size(); ++i) {
    for (std::size_t j = i + 1; j < words.size(); ++j) {
      EXPECT_EQ(words[j].find(words[i]), std::string::npos) << words[i] << " before " << words[j];
    }
  }
  // With the shipped order the long word goes whole, leaving an empty string rather than a
  // remainder.
  EXPECT_EQ(FilterChatText(words, "王八羔子"), "");
}

}  // namespace
}  // namespace vorlan
