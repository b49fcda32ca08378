// Chat's own state: the typed line's flood limit and addressing, the word
// filter's list, the hover flags of the phrase buttons and the animation of
// each position's speech bubble.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

// One speech bubble's animation, counted in ticks of its fade timer.
struct BubbleState {
  bool built = false;
  int16_t alphaCounter = 0;  // grows by `fadeIn` on every tick
  int16_t perc = 0;          // peak opacity; lowered during the fade-out
  int16_t fadeIn = 0;
  int16_t fadeOut = 0;
  int16_t showTime = 0;      // how far the counter climbs past the peak
};

struct ChatState {
  bool chatSendAllowed = true;  // false for 800 ms after a line sent with Enter
  bool chatAddressing = false;  // the chat box holds "你对name说 ："
  uint8_t chatAddresseeBit = 0;
  uint8_t lastClickedSeatBit = 0;
  // The word filter, longest words first where one contains another.
  std::vector<std::string> filterWords;
  // Alt was the last key pressed in the history window (Alt, then C, closes it).
  bool altPressed = false;
  std::array<bool, 2> phraseHover{};  // `word1`, `word2` show their hover pictures
  std::array<BubbleState, 6> bubbles{};
};

}  // namespace vorlan
