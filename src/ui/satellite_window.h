// The satellite windows' common frame: a translucent window with a picture
// background and a white caption line.
#pragma once

#include "ui/model/form.h"

namespace vorlan {

// Satellite windows are drawn at alpha 200 of 255 where the window system can.
inline constexpr int kSatelliteAlpha = 200;

void PlaceWidget(Widget& w, WidgetKind kind, double left, double top, double width, double height);
// Size, translucency, the background picture "Back" and the caption label
// "Caption" of a satellite window.
void SetUpSatelliteFrame(Form& f, const char* caption, int background, int width, int height);

}  // namespace vorlan
