/*
 * Checks two chat display helpers. AddWrappedLines splits a text into list lines of a given width;
 * each line ends in a space and a double-byte character is never split. The ticker is filled by
 * PushTicker and read by TickerLineOf. Each wrap case runs on its own Widget, while the ticker
 * test starts a table and clears the ticker before pushing.
 */
#include <gtest/gtest.h>

#include "chat/chat_lines.h"
#include "protocol/gbk.h"
#include "protocol/messages.h"
#include "support/table_fixture.h"

namespace vorlan::testing {
namespace {

// Concatenates s n times; n of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(AddWrappedLines, EndsALineWithTheCharacterThatReachesTheWidth) {
  struct Case {
    const char* what;
    std::string text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"44 narrow at 44", std::string(44, 'a'), 44, {std::string(44, 'a') + " "}},
      {"45 narrow at 44", std::string(45, 'a'), 44, {std::string(44, 'a') + " ", "a "}},
      {"45 narrow at 45", std::string(45, 'a'), 45, {std::string(45, 'a') + " "}},
      // A double-byte character across the edge stays whole: the line is 45 wide.
      {"wide across 44", std::string(43, 'a') + "好b", 44, {std::string(43, 'a') + "好 ", "b "}},
      {"wide ends at 44", std::string(42, 'a') + "好b", 44, {std::string(42, 'a') + "好 ", "b "}},
      {"wide across 45", Repeat("好", 22) + "好", 45, {Repeat("好", 23) + " "}},
      {"wide at 45", "a" + Repeat("好", 22) + "c", 45, {"a" + Repeat("好", 22) + " ", "c "}},
      {"cut at NUL", std::string("ab\0cd", 5), 44, {"ab "}},
      {"empty", "", 44, {}},
  };
  // A fresh Widget per case keeps lines from one case out of the next case's expectation.
  for (const Case& c : cases) {
    Widget list;
    AddWrappedLines(list, c.text, c.width);
    EXPECT_EQ(list.items, c.lines) << c.what;
  }
}

class TickerTest : public TableFixture {};

TEST_F(TickerTest, KeepsTheLastTwoLinesWithTheOlderOnTop) {
  ASSERT_TRUE(Start());
  ClearTicker(t());
  PushTicker(t(), "one");
  EXPECT_EQ(TickerLineOf(t(), 0), "one");
  EXPECT_EQ(TickerLineOf(t(), 1), "");
  PushTicker(t(), "two");
  PushTicker(t(), "three");
  EXPECT_EQ(TickerLineOf(t(), 0), "two");
  EXPECT_EQ(TickerLineOf(t(), 1), "three");
  EXPECT_EQ(t().window.w("Sysmsg", 0).items.size(), 1u);
}

}  // namespace
}  // namespace vorlan::testing
