#include "ui/satellite_window.h"

#include "ui/model/widget_names.h"

namespace vorlan {

void PlaceWidget(Widget& w, WidgetKind kind, double left, double top, double width,
                 double height) {
  w.kind = kind;
  w.left = left;
  w.top = top;
  w.width = width;
  w.height = height;
}

void SetUpSatelliteFrame(Form& f, const char* caption, int background, int width, int height) {
  f.caption = caption;
  f.width = width * kTwipsPerPixel;
  f.height = height * kTwipsPerPixel;
  f.alpha = kSatelliteAlpha;
  // In the band of the speech bubbles, which are always on top, so that a
  // window the user opened can stay above them.
  f.topmost = true;
  Widget& back = f.w(kWindowBackground);
  PlaceWidget(back, WidgetKind::Picture, 0, 0, width, height);
  back.picture = background;
  back.stretch = true;
  back.z = -1000;
  Widget& title = f.w(kCaption);
  PlaceWidget(title, WidgetKind::Label, 14, 4, 200, 22);
  title.caption = caption;
  title.color = Color{255, 255, 255};
  title.fontSize = 11;
}

}  // namespace vorlan
