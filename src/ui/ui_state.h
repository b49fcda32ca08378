// The interface's own state: the layout scales, the picture tables of this
// layout, the pictures supplied at run time, and which picture buttons show their hover or pressed pictures.
#pragma once

#include <array>
#include <string>

#include "ui/model/supplied_pictures.h"
#include "ui/pictures.h"

namespace vorlan {

struct UiState {
  // Layout scales: 1 in the full layout, 0.78125 in the reduced one.
  double scaleX = 1, scaleY = 1;
  // Which picture number each part of the interface shows, for this layout.
  PictureTables pictures;
  // Pictures handed over at run time (the prop plug-in's boxes).
  SuppliedPictures supplied;
  bool bankHovered = false;  // the bank button shows its hover picture
  // Main button 2 (start / continue).
  bool startButtonFirst = true;
  bool startButtonPressed = false;
  std::array<bool, 9> mainButtonHover{};
  std::array<bool, 3> playButtonHover{};
  int16_t blinkCount = 0;  // remaining blink steps of the chat button
  // Title buttons: true while both show their normal picture; the button
  // the left mouse button went down on (-1: none).
  bool titleButtonsNormal = true;
  int titleButtonDown = -1;
  // A web pane whose page failed stays hidden for the run (index = pane).
  std::array<bool, 3> webPaneFailed{};
  // The operator's site, where the game's information page lives.
  std::string infoSite = "https://vorlan.example";
};

}  // namespace vorlan
