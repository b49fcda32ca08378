// The pictures compiled as raw pixels: the same pictures as the committed
// PNG and PPM files, the whole of the table's first frame, and bytes that
// are not such a picture refused.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPixmap>

#include <cstring>
#include <functional>

#include "platform/qt/picture_store.h"
#include "platform/qt/raw_picture.h"
#include "support/picture_diff.h"
#include "support/table_fixture.h"

namespace vorlan {
namespace {

// Loads the committed source of picture `n`, taking the PPM when one exists and the PNG otherwise;
// a null image if neither loads.
QImage Committed(int n) {
  const QString base = QStringLiteral(VORLAN_COMMITTED_PICTURES "/%1.").arg(n);
  return QImage(QFile::exists(base + "ppm") ? base + "ppm" : base + "png");
}

// What the screen gets from each form: the pixmap made of the committed
// picture and the one the store hands out.
TEST(RawPicture, RawPicturesDrawAsTheCommittedPictures) {
  // Counts the raw resources checked, so that an empty resource directory fails the test instead
  // of passing with no comparisons.
  int raw = 0;
  QDirIterator it(QStringLiteral(":/pictures"), {QStringLiteral("*.raw")}, QDir::Files);
  while (it.hasNext()) {
    const QString path = it.next();
    // The file's base name is the picture number, so "240.raw" gives 240.
    const int n = QFileInfo(path).baseName().toInt();
    SCOPED_TRACE(n);
    ++raw;
    const QImage committed = Committed(n);
    ASSERT_FALSE(committed.isNull());
    // Both sides go through a QPixmap, so each is compared in the form the screen receives.
    const QImage fromCommitted = QPixmap::fromImage(committed).toImage();
    const QImage fromStore = PictureFromStore(n).toImage();
    // Matching formats mean the store's pixmap is drawn without a conversion.
    EXPECT_EQ(fromStore.format(), fromCommitted.format()) << "drawn without a conversion";
    const testing::PictureDiff d = testing::ComparePictures(fromStore, fromCommitted);
    EXPECT_TRUE(testing::Within(d, testing::kSamePicture)) << testing::Describe(d);
  }
  EXPECT_GT(raw, 0);
}

// A layout that starts showing another picture would put its decoding back
// in front of the first frame.
TEST(RawPicture, FirstFramePicturesAreRaw) {
  // Each screen size picks another layout, which may show other pictures in the first frame.
  for (ScreenSize screen : {ScreenSize{1280, 1024}, ScreenSize{1024, 768}, ScreenSize{800, 600}}) {
    SCOPED_TRACE(screen.width);
    fake::FakePlatform fp;
    fp.platform.screen = screen;
    fp.windows.open.insert(testing::kLobby);
    Table table(fp.platform);
    ASSERT_TRUE(TableStartup(table, testing::kArgs));
    const std::vector<int> shown = table.window.ShownPictures();
    EXPECT_FALSE(shown.empty());
    // Every picture shown at startup must exist as a raw resource, or its decoding falls before
    // the first frame.
    for (int n : shown) EXPECT_TRUE(QFile::exists(QStringLiteral(":/pictures/%1.raw").arg(n))) << n;
  }
}

TEST(RawPicture, BothFormsComeBackAsEncoded) {
  // One opaque picture and one with alpha, so both raw formats are round-tripped.
  QImage opaque(5, 3, QImage::Format_RGB32), clear(4, 2, QImage::Format_ARGB32);
  opaque.fill(QColor(10, 200, 30));
  clear.fill(QColor(10, 200, 30, 77));
  for (const QImage& image : {opaque, clear}) {
    const QByteArray raw = qt::EncodeRawPicture(image);
    const QImage back = qt::DecodeRawPicture(reinterpret_cast<const uchar*>(raw.constData()), raw.size());
    ASSERT_FALSE(back.isNull());
    // A picture with alpha comes back premultiplied; an opaque one comes back as RGB32.
    EXPECT_EQ(back.format(), image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // The original is converted to the decoded format first, so premultiplying alone is not
    // counted as a difference.
    EXPECT_EQ(back, image.convertToFormat(back.format()));
  }
  EXPECT_TRUE(qt::EncodeRawPicture(QImage()).isEmpty());
}

TEST(RawPicture, BytesThatAreNoRawPictureAreRefused) {
  QImage image(6, 4, QImage::Format_ARGB32);
  image.fill(Qt::red);
  const QByteArray good = qt::EncodeRawPicture(image);
  // Writes a 32-bit value in host byte order at a byte offset; the cases below treat offset 4 as
  // the width, 12 as the row length and 16 as the format.
  auto put = [](QByteArray& b, int at, quint32 v) { std::memcpy(b.data() + at, &v, 4); };
  const struct {
    const char* what;
    std::function<void(QByteArray&)> spoil;
  } cases[] = {
      {"empty", [](QByteArray& b) { b.clear(); }},
      {"header cut short", [](QByteArray& b) { b.truncate(12); }},
      {"last row cut short", [](QByteArray& b) { b.chop(1); }},
      {"a byte too many", [](QByteArray& b) { b.append('\0'); }},
      {"another tag", [](QByteArray& b) { b[3] = '2'; }},
      {"zero width", [&](QByteArray& b) { put(b, 4, 0); }},
      {"rows wider than the picture", [&](QByteArray& b) { put(b, 12, 28); }},
      {"a format that needs converting", [&](QByteArray& b) { put(b, 16, QImage::Format_ARGB32); }},
      {"no format at all", [&](QByteArray& b) { put(b, 16, 0xFFFFFFFF); }},
      {"sides that overflow", [&](QByteArray& b) {
         // A width of 2^30 pixels at four bytes each is 2^32 bytes, one past what 32 bits hold.
         put(b, 4, 0x40000000);
         put(b, 12, 0);
       }},
  };
  // The unspoiled bytes must decode, so each refusal below comes from its own change alone.
  ASSERT_FALSE(qt::DecodeRawPicture(reinterpret_cast<const uchar*>(good.constData()), good.size()).isNull());
  for (const auto& c : cases) {
    // Each case spoils a fresh copy of the good bytes.
    QByteArray bad = good;
    c.spoil(bad);
    EXPECT_TRUE(qt::DecodeRawPicture(reinterpret_cast<const uchar*>(bad.constData()), bad.size()).isNull())
        << c.what;
  }
  // A null pointer with zero length is refused too.
  EXPECT_TRUE(qt::DecodeRawPicture(nullptr, 0).isNull());
}

}  // namespace
}  // namespace vorlan
