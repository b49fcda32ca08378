// The compiled picture store against the numbers the logic names: every
// picture a table or card entry refers to is present, decodes, and has the
// size the layout was designed for.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <QFile>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/qt/picture_store.h"
#include "platform/qt/read_image.h"
#include "support/picture_diff.h"
#include "sound/sound_settings.h"
#include "ui/pictures.h"

namespace vorlan {
namespace {

using testing::PictureDiff;

struct Size {
  int w, h;
};

// Card pictures of both sets, by the card picture rule: large faces at
// 16 * suit + rank, small faces ace..king per suit from 301, jokers, back.
std::map<int, Size> CardPictures() {
  std::map<int, Size> cards;
  for (int s = 0; s < 4; ++s) {
    for (int r = 3; r <= 15; ++r) {
      cards[16 * s + r] = {92, 122};
      cards[r <= 13 ? 300 + 13 * s + r : 287 + 13 * s + r] = {72, 95};
    }
  }
  cards[16] = cards[17] = {92, 122};
  cards[353] = cards[354] = {72, 95};
  cards[kCardBackPicture] = {82, 103};
  return cards;
}

// Every number the picture tables of both layouts name, with its size.
std::map<int, Size> TablePictures() {
  std::map<int, Size> want;
  for (double scale : {1.0, 0.78125}) {
    PictureTables p = BuildPictureTables(scale);
    for (int n : p.phraseNormal) want[n] = {57, 13};
    for (int n : p.phraseHover) want[n] = {57, 13};
    for (int i = 0; i < 20; ++i) {
      int n = p.mainButtons[i];
      want[n] = n <= 151 ? Size{48, 30} : n <= 169 ? Size{55, 31} : Size{43, 24};
    }
    for (int i = 0; i < 8; ++i) want[p.dialog[i]] = i < 4 ? Size{70, 29} : Size{64, 26};
    for (int i = 0; i < 15; ++i) want[p.playButtons[i]] = i < 9 ? Size{66, 38} : Size{62, 25};
    for (int n : p.passMarks) want[n] = {130, 100};
    for (int n : p.portraits) want[n] = {85, 90};
    for (int n : p.readyMarks) want[n] = {70, 29};
    for (int n : p.placeBadges) want[n] = {72, 38};
    want[p.handMarker] = {50, 45};
  }
  want[kBankPicture] = want[kBankHoverPicture] = {55, 31};
  // The sound settings' background switch paints one of these over the
  // whole full-layout table.
  want[kBackgroundOffPicture] = want[kBackgroundOnPicture] = {1024, 768};
  return want;
}

// First in the file, before other tests have decoded these numbers: the
// pictures decoded ahead on the worker are the pictures the store holds,
// a number the store lacks comes back null, and nothing waits forever.
TEST(PictureStore, PicturesDecodedAheadAreTheStoredOnes) {
  const std::vector<int> numbers = {411, 420, 99, 240, 17};
  PreloadPictures(numbers, 1);
  PreloadPictures({410}, 1);  // a second call is ignored
  for (int n : numbers) {
    const QString committed = QStringLiteral(VORLAN_COMMITTED_PICTURES "/%1.").arg(n);
    const QImage fresh(QFile::exists(committed + "ppm") ? committed + "ppm" : committed + "png");
    const QImage ahead = PictureFromStore(n).toImage();
    EXPECT_EQ(ahead.isNull(), fresh.isNull()) << n;
    if (!fresh.isNull()) {
      // The pixmap holds the picture premultiplied; compared premultiplied,
      // as the screen gets both, the stored colours come back exactly.
      const PictureDiff d = testing::ComparePictures(ahead, fresh);
      EXPECT_TRUE(testing::Within(d, testing::kSamePicture)) << n << ": " << testing::Describe(d);
    }
  }
  EXPECT_FALSE(PictureFromStore(410).isNull());
}

TEST(PictureStore, EveryTableAndCardPictureIsThereAtItsSize) {
  std::map<int, Size> want = TablePictures();
  for (auto [n, size] : CardPictures()) want[n] = size;
  for (auto [n, size] : want) {
    ASSERT_TRUE(StoreHasPicture(n)) << n;
    QPixmap pm = PictureFromStore(n);
    ASSERT_FALSE(pm.isNull()) << n;
    EXPECT_EQ(pm.width(), size.w) << n;
    EXPECT_EQ(pm.height(), size.h) << n;
    // The HiDPI form: twice the pixels, the same logical size.
    QPixmap twice = PictureFromStore(n, 2.0);
    ASSERT_FALSE(twice.isNull()) << n;
    EXPECT_EQ(twice.devicePixelRatio(), 2.0) << n;
    EXPECT_EQ(twice.width(), 2 * size.w) << n;
    EXPECT_EQ(twice.height(), 2 * size.h) << n;
    EXPECT_EQ(twice.deviceIndependentSize(), QSizeF(size.w, size.h)) << n;
  }
}

TEST(PictureStore, FewCardsStacksGrowFromOneCardToFive) {
  PictureTables p = BuildPictureTables(1.0);
  for (const auto& table : p.fewCards) {
    QPixmap one = PictureFromStore(table[0]);
    QPixmap five = PictureFromStore(table[4]);
    EXPECT_EQ(one.size(), QSize(78, 103));
    EXPECT_EQ(five.size(), QSize(151, 122));
    for (int i = 1; i < 5; ++i) {
      QPixmap a = PictureFromStore(table[i - 1]), b = PictureFromStore(table[i]);
      EXPECT_GT(b.width(), a.width()) << table[i];
      EXPECT_GE(b.height(), a.height()) << table[i];
    }
  }
}

TEST(PictureStore, PicturesAreNotBlank) {
  // A painter that drew nothing still yields a picture of the right size;
  // count the colours to catch that.
  std::map<int, Size> want = TablePictures();
  for (auto [n, size] : CardPictures()) want[n] = size;
  for (auto [n, size] : want) {
    QImage img = PictureFromStore(n).toImage().convertToFormat(QImage::Format_ARGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < img.height(); y += 2) {
      for (int x = 0; x < img.width(); x += 2) colours.insert(img.pixel(x, y));
    }
    EXPECT_GE(colours.size(), 8u) << n;
  }
}

// The bubble windows are cut to their picture by the top-left pixel's colour:
// each bubble keeps that key all round it, at the window sizes, and no pixel
// is a blend of key and bubble that would survive the cut as a pink fringe.
TEST(PictureStore, SpeechBubblesAreCutCleanlyByTheirKeyColour) {
  const struct {
    int number, w, h;
  } bubbles[] = {{460, 174, 92}, {461, 198, 92}, {462, 208, 104},
                 {463, 208, 104}, {464, 208, 104}, {465, 208, 104}};
  for (const auto& b : bubbles) {
    SCOPED_TRACE(b.number);
    QImage img = PictureFromStore(b.number).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(b.w, b.h));
    const QRgb key = img.pixel(0, 0);
    EXPECT_EQ(img.pixel(b.w - 1, 0), key);
    EXPECT_EQ(img.pixel(0, b.h - 1), key);
    int kept = 0, pinkish = 0;
    for (int y = 0; y < b.h; ++y) {
      for (int x = 0; x < b.w; ++x) {
        const QRgb c = img.pixel(x, y);
        if (c == key) continue;
        ++kept;
        // The key is magenta; the bubble is white, blue and grey.
        if (qRed(c) > qGreen(c) + 40 && qBlue(c) > qGreen(c) + 40) ++pinkish;
      }
    }
    EXPECT_GT(kept, b.w * b.h / 2) << "the bubble fills most of its window";
    EXPECT_EQ(pinkish, 0);
  }
}

TEST(PictureStore, DistinctStatesLookDistinct) {
  // Normal and hover pictures, the two jokers, and the twenty portraits must
  // each differ from their partners, or the player sees no change.
  auto same = [](int a, int b) {
    return PictureFromStore(a).toImage() == PictureFromStore(b).toImage();
  };
  PictureTables full = BuildPictureTables(1.0);
  PictureTables reduced = BuildPictureTables(0.78125);
  for (int i = 0; i < 20; i += 2) {
    EXPECT_FALSE(same(full.mainButtons[i], full.mainButtons[i + 1])) << i;
    EXPECT_FALSE(same(reduced.mainButtons[i], reduced.mainButtons[i + 1])) << i;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(same(full.playButtons[3 * i], full.playButtons[3 * i + 1])) << i;
  }
  EXPECT_FALSE(same(full.phraseNormal[0], full.phraseHover[0]));
  EXPECT_FALSE(same(full.phraseNormal[1], full.phraseHover[1]));
  EXPECT_FALSE(same(full.dialog[4], full.dialog[5]));
  EXPECT_FALSE(same(full.dialog[6], full.dialog[7]));
  EXPECT_FALSE(same(kBankPicture, kBankHoverPicture));
  EXPECT_FALSE(same(16, 17));
  EXPECT_FALSE(same(353, 354));
  for (int i = 0; i < 20; ++i) {
    for (int j = i + 1; j < 20; ++j) {
      EXPECT_FALSE(same(full.portraits[i], full.portraits[j])) << i << " " << j;
    }
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) EXPECT_FALSE(same(full.readyMarks[i], full.readyMarks[j]));
  }
}

TEST(PictureStore, NumbersOutsideTheStoreAreMissing) {
  for (int n : {0, -1, 2, 19 + 13, 99, 104, 402, 65535}) {
    EXPECT_FALSE(StoreHasPicture(n)) << n;
    EXPECT_TRUE(PictureFromStore(n).isNull()) << n;
  }
}

// Reading the store, a table background (raw) and a PNG among them, loads no
// image-format plug-in: each costs a library load before the first frame.
TEST(PictureStore, ReadingPicturesLoadsNoImageFormatPlugin) {
  if (!std::getenv("PICTURE_STORE_FRESH_PROCESS")) {
    // Other tests here decode with Qt's guessing on purpose, so the check
    // runs in a process of its own that has read no picture yet.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const int status = std::system(("PICTURE_STORE_FRESH_PROCESS=1 '" + self +
                                    "' --gtest_filter=PictureStore.ReadingPicturesLoadsNoImageFormatPlugin"
                                    " >/dev/null 2>&1").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fresh process failed the check";
    return;
  }
  PreloadPictures({410, 240}, 1);
  EXPECT_FALSE(PictureFromStore(410).isNull());
  EXPECT_FALSE(PictureFromStore(240).isNull());
  EXPECT_FALSE(PictureFromStore(100).isNull());
  QFile maps("/proc/self/maps");
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  EXPECT_FALSE(maps.readAll().contains("/imageformats/"));
}

TEST(PictureStore, BytesAreReadInTheFormatNamedOnly) {
  QFile file(":/pictures/240.png");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  const std::vector<uint8_t> png(data.begin(), data.end());
  EXPECT_FALSE(qt::ReadImage(png, "png").isNull());
  EXPECT_TRUE(qt::ReadImage(png, "ppm").isNull()) << "a PNG is no PPM";
  EXPECT_TRUE(qt::ReadImage(std::vector<uint8_t>{'n', 'o', 'p', 'e'}, "png").isNull());
  EXPECT_TRUE(qt::ReadImage(std::vector<uint8_t>{}, "png").isNull());
}

TEST(PictureStore, RepeatedLoadsShareOneDecodedPicture) {
  QPixmap a = PictureFromStore(240);
  QPixmap b = PictureFromStore(240);
  EXPECT_FALSE(a.isNull());
  EXPECT_EQ(a.cacheKey(), b.cacheKey());
}

}  // namespace
}  // namespace vorlan

int main(int argc, char** argv) {
  // Pixmaps need a GUI application, never a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
