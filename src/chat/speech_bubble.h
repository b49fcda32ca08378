// Speech bubbles: one borderless window per screen position ("speak0" ..
// "speak5", caption "speakbox"), cut to the shape of its bubble picture,
// fading in beside the speaker, staying and fading out.
#pragma once

#include <string>
#include <vector>

#include "app/table.h"
#include "ui/model/pixels.h"

namespace vorlan {

inline constexpr int kBubblePictures[6] = {460, 461, 462, 463, 464, 465};
// The fade timer asks for a tick every 15 ms: the bubble then lives about
// five seconds, the time the fade values below were chosen for.
inline constexpr int kFadeTickMs = 15;
// What the chat display asks of a bubble.
inline constexpr int kBubblePeak = 210, kBubbleFadeIn = 8, kBubbleFadeOut = 4, kBubbleShowTime = 2000;

// The window name of position p's bubble.
std::string BubbleName(int position);
// Makes sure position p's bubble window exists and is shown, transparent.
void EnsureBubble(Table& t, int position);
// Places the bubble for `seat`, sets its phrase and starts the animation.
void showMe(Table& t, int seat, const std::string& phrase, int perc, int fadeIn, int fadeOut,
            int showTime);
// One tick of position p's fade timer.
void FadeTick(Table& t, int position);

// Window helpers. `SetWindowAlpha` reports whether it could.
bool SetWindowAlpha(Form& f, int alpha);
void SetTopmost(Form& f, bool on);
// The rows of pixels that differ from `key`, as one-pixel-high rectangles.
// Scans columns 0 to width - 2: the last column never belongs to the shape.
std::vector<ShapeRect> BuildRegionFromPicture(const PixelImage& picture, Color key);

// The table was minimised: every bubble hides.
void HideBubbles(Table& t);
// The table came back: every bubble is shown again, still and transparent.
void RestoreBubbles(Table& t);
// Closes every bubble (the leave dialog); the next phrase builds it anew.
void CloseBubbles(Table& t);

}  // namespace vorlan
