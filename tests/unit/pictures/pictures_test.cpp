#include <gtest/gtest.h>

#include <set>

#include "app/table.h"
#include "platform/fake/fake_platform.h"
#include "ui/pictures.h"

namespace vorlan::testing {
namespace {

TEST(PortraitNumberOf, NamesGiveTheirPortrait) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {
      {"m1", 0},   {"m2", 1},   {"m9", 8},   {"m10", 9},  {"w1", 10},  {"w5", 14},
      {"w9", 18},  {"w10", 19}, {"m05", 4},  {"w01", 10},
      // 10 and more fall back to the first portrait of the set.
      {"m11", 0},  {"m99", 0},  {"w11", 10}, {"w20", 10},
      // A zero would give -1: also the first of the set.
      {"m0", 0},   {"w0", 10},  {"m00", 0},
      // Any first letter but "w" counts as male; "W" is not "w".
      {"x3", 2},   {"W3", 2},
      // Not a portrait name at all: the default portrait.
      {"", 0},     {"m", 0},    {"w", 0},    {"wx", 0},   {"w1x", 0},  {"m100", 0},
      {"w10 ", 0}, {"m-1", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortraitNumberOf(c.name), c.number) << '"' << c.name << '"';
  }
}

TEST(PortraitNumberOf, EveryNameGivesOneOfTheTwentyPortraits) {
  // Names come from other players' records; whatever they hold, the number
  // must index the portrait table.
  std::string name(3, ' ');
  for (int a : {int{'m'}, int{'w'}, int{'x'}, 0, 0xFF}) {
    for (int b = 0; b < 256; ++b) {
      for (int c = 0; c < 256; c += 3) {
        name[0] = static_cast<char>(a);
        name[1] = static_cast<char>(b);
        name[2] = static_cast<char>(c);
        int n3 = PortraitNumberOf(name);
        ASSERT_TRUE(n3 >= 0 && n3 < 20) << a << ' ' << b << ' ' << c;
        int n2 = PortraitNumberOf(std::string_view(name).substr(0, 2));
        ASSERT_TRUE(n2 >= 0 && n2 < 20) << a << ' ' << b;
      }
    }
  }
}

TEST(PictureTables, MainButtonsByLayout) {
  struct Case {
    double scaleX;
    int entry;
    int picture;
  } cases[] = {
      {1.0, 0, 150},     {1.0, 1, 151},     {1.0, 2, 152},     {1.0, 7, 157},
      {1.0, 19, 169},    {0.78125, 0, 150}, {0.78125, 1, 151}, {0.78125, 2, 283},
      {0.78125, 7, 288}, {0.78125, 19, 300},
      // Only exactly 1 is the full layout.
      {0.999, 2, 283},   {1.25, 19, 300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildPictureTables(c.scaleX).mainButtons[c.entry], c.picture)
        << "scale " << c.scaleX << " entry " << c.entry;
  }
}

TEST(PictureTables, OnlyTheMainButtonsDependOnTheLayout) {
  PictureTables full = BuildPictureTables(1.0);
  PictureTables reduced = BuildPictureTables(0.78125);
  EXPECT_EQ(full.phraseNormal, reduced.phraseNormal);
  EXPECT_EQ(full.dialog, reduced.dialog);
  EXPECT_EQ(full.playButtons, reduced.playButtons);
  EXPECT_EQ(full.passMarks, reduced.passMarks);
  EXPECT_EQ(full.portraits, reduced.portraits);
  EXPECT_EQ(full.fewCards, reduced.fewCards);
  EXPECT_EQ(full.readyMarks, reduced.readyMarks);
  EXPECT_EQ(full.placeBadges, reduced.placeBadges);
}

TEST(PictureTables, EntriesNameThePicturesOfTheirState) {
  PictureTables p = BuildPictureTables(1.0);
  EXPECT_EQ(p.phraseNormal, (std::array<int, 2>{100, 101}));
  EXPECT_EQ(p.phraseHover, (std::array<int, 2>{102, 103}));
  EXPECT_EQ(p.dialog[0], 170);
  EXPECT_EQ(p.dialog[2], 172);
  EXPECT_EQ(p.dialog[4], 174);  // sound switch on
  EXPECT_EQ(p.dialog[5], 175);  // sound switch off
  EXPECT_EQ(p.dialog[6], 176);  // background switch off
  EXPECT_EQ(p.dialog[7], 177);  // background switch on
  // Play, hint, pass: normal 3i, hover 3i + 1.
  EXPECT_EQ(p.playButtons[0], 178);
  EXPECT_EQ(p.playButtons[1], 179);
  EXPECT_EQ(p.playButtons[3], 181);
  EXPECT_EQ(p.playButtons[4], 182);
  EXPECT_EQ(p.playButtons[6], 184);
  EXPECT_EQ(p.playButtons[14], 192);
  // Positions 1 and 2 share a pass mark, so do 4 and 5.
  EXPECT_EQ(p.passMarks, (std::array<int, 5>{232, 232, 235, 238, 238}));
  EXPECT_EQ(p.portraits[0], 240);
  EXPECT_EQ(p.portraits[9], 249);
  EXPECT_EQ(p.portraits[10], 250);
  EXPECT_EQ(p.portraits[19], 259);
  for (const auto& table : p.fewCards) {
    EXPECT_EQ(table, (std::array<int, 5>{260, 261, 262, 263, 264}));
  }
  EXPECT_EQ(p.readyMarks, (std::array<int, 3>{280, 281, 282}));
  EXPECT_EQ(p.placeBadges, (std::array<int, 6>{360, 361, 362, 363, 364, 365}));
  EXPECT_EQ(p.handMarker, 1);
}

TEST(PictureTables, ReducedMainButtonsAreDistinctFromEverythingElse) {
  // A reduced main button that fell onto a card or a portrait number would
  // show the wrong picture without any error.
  PictureTables p = BuildPictureTables(0.78125);
  std::set<int> seen;
  for (int n : p.mainButtons) EXPECT_TRUE(seen.insert(n).second) << n;
  for (int n : p.readyMarks) EXPECT_TRUE(seen.insert(n).second) << n;
  for (int n : p.portraits) EXPECT_TRUE(seen.insert(n).second) << n;
  for (int n : p.fewCards[0]) EXPECT_TRUE(seen.insert(n).second) << n;
  for (int n : p.placeBadges) EXPECT_TRUE(seen.insert(n).second) << n;
  for (int n : p.playButtons) EXPECT_TRUE(seen.insert(n).second) << n;
  for (int n : p.dialog) EXPECT_TRUE(seen.insert(n).second) << n;
}

TEST(PictureTables, TableTakesTheTablesOfItsLayout) {
  fake::FakePlatform fp;
  Table t(fp.platform);
  t.ui.scaleX = t.ui.scaleY = 0.78125;
  BuildPictureTables(t);
  EXPECT_EQ(t.ui.pictures.mainButtons[2], 283);
  t.ui.scaleX = t.ui.scaleY = 1;
  BuildPictureTables(t);
  EXPECT_EQ(t.ui.pictures.mainButtons[2], 152);
}

class LoadResourcePictureTest : public ::testing::Test {
 protected:
  fake::FakePlatform fp;
  std::set<int> held{18, 152, 240};
  Widget w;
  void SetUp() override {
    fp.platform.hasPicture = [this](int n) { return held.count(n) > 0; };
    w.picture = 240;
  }
};

TEST_F(LoadResourcePictureTest, HeldNumberIsLoaded) {
  Table t(fp.platform);
  EXPECT_TRUE(LoadResourcePicture(t, w, 18));
  EXPECT_EQ(w.picture, 18);
  EXPECT_TRUE(LoadResourcePicture(t, w, 152));
  EXPECT_EQ(w.picture, 152);
}

TEST_F(LoadResourcePictureTest, MissingNumberLeavesTheWidgetUnchanged) {
  Table t(fp.platform);
  w.visible = false;
  w.left = 12;
  Widget before = w;
  for (int n : {19, 0, -1, 402, 65536, 65536 + 18}) {
    EXPECT_FALSE(LoadResourcePicture(t, w, n)) << n;
    EXPECT_EQ(w.picture, before.picture) << n;
    EXPECT_EQ(w.visible, before.visible) << n;
    EXPECT_EQ(w.left, before.left) << n;
  }
}

TEST(LoadResourcePicture, WithoutAStoreQueryEveryNumberCounts) {
  fake::FakePlatform fp;
  Table t(fp.platform);
  Widget w;
  EXPECT_TRUE(LoadResourcePicture(t, w, 401));
  EXPECT_EQ(w.picture, 401);
  // Still never "no picture" or past 16 bits.
  EXPECT_FALSE(LoadResourcePicture(t, w, 0));
  EXPECT_FALSE(LoadResourcePicture(t, w, 70000));
  EXPECT_EQ(w.picture, 401);
}

}  // namespace
}  // namespace vorlan::testing
