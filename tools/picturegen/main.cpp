// vorlan-picturegen: draws every picture of the table's picture store and
// writes them as <number>.png, and at twice the size for screens of device
// pixel ratio 2 as <number>@2x.png. The output depends only on this program and
// the font file and the machine's rounding in Qt's raster paths: redrawn
// elsewhere, a picture may differ from the committed one by a few steps.
//
//   vorlan-picturegen OUTDIR                 write all pictures
//   vorlan-picturegen --catalogue FILE       write the picture catalogue (markdown)
//   vorlan-picturegen --sheet FILE FROM TO [ZOOM]  contact sheet of numbers FROM..TO
//   vorlan-picturegen --scene FILE           a sample table with the pictures in place
//   vorlan-picturegen --icons DIR            the desktop icon, DIR/<n>x<n>/apps/vorlan.png
//   vorlan-picturegen --raw IN OUT           a stored picture (PNG, PPM) as raw pixels,
//                                            the form the build compiles for the first frame
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

#include "paint.h"
#include "platform/qt/raw_picture.h"

using namespace picturegen;

namespace {

// The picture drawn at `scale` device pixels per design pixel.
QImage Render(const Picture& pic, int scale = 1) {
  QImage img(pic.width * scale, pic.height * scale, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.scale(scale, scale);
    pic.paint(p);
  }
  FinishPicture(pic.number, img, scale);
  img = img.convertToFormat(QImage::Format_ARGB32);
  // Opaque pictures are stored without an alpha channel: a third smaller.
  bool opaque = true;
  for (int y = 0; y < img.height() && opaque; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (qAlpha(line[x]) != 255) {
        opaque = false;
        break;
      }
    }
  }
  if (opaque) img = img.convertToFormat(QImage::Format_RGB32);
  // A fixed resolution in the file, whatever the platform's screen says.
  img.setDotsPerMeterX(3780);
  img.setDotsPerMeterY(3780);
  return img;
}

// The table backgrounds are drawn in the first frame, and decoding a PNG of
// that size takes milliseconds; they are stored uncompressed (PPM) instead,
// at their design size. The 2x forms stay PNG.
bool StoredUncompressed(const Picture& pic, int scale) {
  return scale == 1 && (pic.number == 410 || pic.number == 411);
}

int WriteAll(const QString& dir) {
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "picturegen: cannot create %s\n", qPrintable(dir));
    return 1;
  }
  int count = 0;
  for (const Picture& pic : AllPictures()) {
    for (int scale : {1, 2}) {
      const bool raw = StoredUncompressed(pic, scale);
      QString path = QString("%1/%2%3.%4").arg(dir).arg(pic.number).arg(scale == 2 ? "@2x" : "").arg(raw ? "ppm" : "png");
      if (!Render(pic, scale).save(path, raw ? "PPM" : "PNG", 0)) {
        std::fprintf(stderr, "picturegen: cannot write %s\n", qPrintable(path));
        return 1;
      }
    }
    ++count;
  }
  std::printf("picturegen: %d pictures written to %s, each also at 2x\n", count, qPrintable(dir));
  return 0;
}

int WriteCatalogue(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  QTextStream out(&f);
  out << "# The picture store\n\n"
         "Every picture the table shows is a numbered PNG under `data/pictures/`, compiled\n"
         "into the program as the Qt resource `:/pictures/<number>.png` (library\n"
         "`vorlan_pictures`). The logic only ever names numbers (`src/ui/pictures.h`);\n"
         "the Qt side loads them with `PictureFromStore` (`src/platform/qt/picture_store.h`).\n\n"
         "The pictures are drawn by `tools/picturegen` (target `vorlan-picturegen`) and\n"
         "committed as data. The generator uses fixed seeds and loads its one font,\n"
         "WenQuanYi Micro Hei, from `/usr/share/fonts/truetype/wqy/wqy-microhei.ttc`,\n"
         "so on one machine the same generator writes the same bytes. Another machine's\n"
         "raster paths may round a blend differently, a step or two in a few pixels.\n"
         "After changing a painter:\n\n"
         "    cmake --build build --target pictures\n\n"
         "regenerates `data/pictures/` and this page. The test `pictures_regenerate`\n"
         "redraws every picture and fails when one no longer matches the committed\n"
         "file as a decoded picture, beyond the rounding another machine may add\n"
         "(`kRedrawnPicture` in `tests/support/picture_diff.h` states the bound), and\n"
         "`test_picture_store` checks that every number the picture tables and the\n"
         "card tables name is in the compiled store at the size the layout expects.\n\n"
         "Every picture is stored twice: `<number>.png` at its design size and\n"
         "`<number>@2x.png` drawn at twice the size (not scaled up) for screens with a\n"
         "device pixel ratio above 1. The renderer picks the 2x form there and draws\n"
         "it into the same logical box, so the layout stays in design pixels.\n"
         "The two table backgrounds (410, 411) are kept uncompressed at their design\n"
         "size, as `<number>.ppm`: a PNG that size cost 5 to 7 ms to decode.\n"
         "The pictures of the table's first frame (the list is `first_frame_pictures`\n"
         "in `data/CMakeLists.txt`) are compiled not as PNG or PPM but as the pixels\n"
         "the renderer draws, `:/pictures/<number>.raw`, which `vorlan-picturegen --raw`\n"
         "writes from the committed file at build time: reading one is a copy.\n\n"
         "To look at them: `vorlan-picturegen --sheet FILE FROM TO [ZOOM]` draws a contact\n"
         "sheet of a number range, `vorlan-picturegen --scene FILE` a sample table.\n\n"
         "Numbers up to 401 are the ones the table logic uses; 410 and above are the\n"
         "window's own design pictures (background, frames, bars, skin, dialogs).\n\n"
         "| Number | Size | What it shows |\n|---|---|---|\n";
  for (const Picture& pic : AllPictures()) {
    out << "| " << pic.number << " | " << pic.width << " × " << pic.height << " | " << pic.what
        << " |\n";
  }
  return 0;
}

// Pictures FROM..TO side by side with their numbers, on felt.
int WriteSheet(const QString& path, int from, int to, int zoom) {
  std::vector<std::pair<int, QImage>> images;
  for (const Picture& pic : AllPictures()) {
    if (pic.number < from || pic.number > to) continue;
    QImage img = Render(pic);
    if (zoom > 1) img = img.scaled(img.size() * zoom);  // nearest pixel: see every pixel
    images.emplace_back(pic.number, img);
  }
  const int maxWidth = 1100, gap = 10, label = 14;
  int x = gap, y = gap, rowHeight = 0, width = 0;
  std::vector<QPoint> at;
  for (auto& [number, img] : images) {
    if (img.width() > maxWidth) img = img.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    if (x + img.width() + gap > maxWidth + 2 * gap) {
      x = gap;
      y += rowHeight + label + gap;
      rowHeight = 0;
    }
    at.emplace_back(x, y);
    x += img.width() + gap;
    width = std::max(width, x);
    rowHeight = std::max(rowHeight, img.height());
  }
  QImage sheet(std::max(width, 100), y + rowHeight + label + gap, QImage::Format_RGB32);
  sheet.fill(QColor(40, 110, 64));
  QPainter p(&sheet);
  p.setFont(CjkFont(11, false));
  p.setPen(QColor(255, 255, 220));
  for (size_t i = 0; i < images.size(); ++i) {
    p.drawImage(at[i] + QPoint(0, label), images[i].second);
    p.drawText(at[i] + QPoint(0, 11), QString::number(images[i].first));
  }
  p.end();
  return sheet.save(path) ? 0 : 1;
}

// A sample table: the pictures at their design places, as a player would
// see them in the middle of a hand.
int WriteScene(const QString& path) {
  std::map<int, QImage> pics;
  for (const Picture& pic : AllPictures()) pics[pic.number] = Render(pic);
  QImage scene(1024, 768, QImage::Format_RGB32);
  QPainter p(&scene);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  auto put = [&](int n, double x, double y, double w = 0, double h = 0) {
    const QImage& img = pics[n];
    p.drawImage(QRectF(x, y, w ? w : img.width(), h ? h : img.height()), img);
  };
  put(410, 0, 0);
  // Avatars and side frames.
  put(240, 10, 668);
  put(412, 0, 300);
  put(413, 938, 300);
  put(252, 8, 313, 70, 62);
  put(255, 946, 313, 70, 62);
  put(247, 7, 15, 70, 62);
  put(250, 350, 15, 70, 62);
  put(244, 693, 15, 70, 62);
  p.setFont(CjkFont(12, false));
  p.setPen(Qt::white);
  for (auto [x, y, name] : {std::tuple{165, 15, "小白龙"}, {509, 15, "牌坛高手"}, {852, 15, "路人甲"}}) {
    p.drawText(x, y + 12, QString::fromUtf8(name));
    p.setPen(QColor(255, 220, 100));
    p.drawText(x, y + 39, "金币 12800");
    p.setPen(Qt::white);
  }
  // The user's hand: nine cards, the third raised.
  int hand[9] = {17, 16, 51, 35, 63, 47, 28, 44, 5};
  for (int j = 0; j < 9; ++j) put(hand[j], j * 0.22 * 90 + 360, j == 2 ? 541 : 565, 90, 120);
  // Plays of other seats, the pass mark, ready and place marks.
  put(41, 150, 330, 80, 108);
  put(57, 168, 330, 80, 108);
  put(25, 480, 160, 80, 108);
  put(9, 498, 160, 80, 108);
  put(470, 498, 160, 80, 108);
  put(238, 820, 300, 80, 60);
  put(232, 120, 160, 80, 60);
  put(282, 480, 90);
  put(360, 820, 140);
  put(263, 760, 160);
  // Buttons.
  put(178, 400, 470);
  put(182, 478, 470);
  put(184, 556, 470);
  put(422, 632, 654);
  put(100, 640, 659);
  put(103, 640, 675);
  put(400, 698, 660);
  put(150, 573, 730);
  const int normal[8] = {152, 154, 158, 160, 162, 164, 166, 168};
  for (int i = 0; i < 8; ++i) put(normal[i] + (i == 1 ? 1 : 0), 648 + (i % 4) * 70, 699 + (i / 4) * 32);
  put(430, 920, 560);
  p.setFont(CjkFont(22, true));
  p.setPen(QColor(80, 255, 120));
  p.drawText(968, 589, "15");
  put(431, 4, 617);
  put(1, 5, 104);
  p.end();
  return scene.save(path) ? 0 : 1;
}

}  // namespace

// Reads IN by its extension and writes it in the raw form. Needs no font,
// so it runs before the application is made.
int WriteRaw(const char* in, const char* out) {
  const QString path = QString::fromLocal8Bit(in);
  const QImage image(path, path.endsWith(QLatin1String(".ppm")) ? "PPM" : "PNG");
  const QByteArray raw = vorlan::qt::EncodeRawPicture(image);
  QFile f(QString::fromLocal8Bit(out));
  if (raw.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(raw) != raw.size()) {
    std::fprintf(stderr, "picturegen: cannot write %s as raw pixels to %s\n", in, out);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 4 && !std::strcmp(argv[1], "--raw")) return WriteRaw(argv[2], argv[3]);
  // Drawing needs a GUI application for fonts, never a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  CjkFamily();  // fail early when the font is missing
  if (argc == 2 && argv[1][0] != '-') return WriteAll(QString::fromLocal8Bit(argv[1]));
  if (argc == 3 && !std::strcmp(argv[1], "--catalogue")) return WriteCatalogue(argv[2]);
  if (argc == 3 && !std::strcmp(argv[1], "--scene")) return WriteScene(argv[2]);
  if (argc == 3 && !std::strcmp(argv[1], "--icons")) return WriteIcons(QString::fromLocal8Bit(argv[2]));
  if ((argc == 5 || argc == 6) && !std::strcmp(argv[1], "--sheet")) {
    return WriteSheet(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                      argc == 6 ? std::atoi(argv[5]) : 1);
  }
  std::fprintf(stderr,
               "usage: %s OUTDIR | --catalogue FILE | --sheet FILE FROM TO [ZOOM] | --scene FILE | --icons DIR"
               " | --raw IN OUT\n",
               argv[0]);
  return 2;
}
