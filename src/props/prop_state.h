// The prop plug-in host's state: the loaded object, where it is in its
// lifecycle, the floating label's timing and what the plug-in told us about
// its boxes. All of it is cleared when the plug-in closes, except the object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "protocol/frame.h"
#include "protocol/game.h"

namespace vorlan {

class PropObject;

// `propState` values.
inline constexpr int16_t kPropStateNotTried = 0;  // not tried yet, or initialisation failed
inline constexpr int16_t kPropStateOff = -1;      // not allowed, missing, or being set up
inline constexpr int16_t kPropStateReady = 1;
inline constexpr int16_t kPropStateBoxes = 2;

// What `GetBaoInfo` hands over for the treasure boxes, copied and checked.
struct BoxGeometry {
  std::vector<int32_t> boxPositions;  // left of box m at m, top at m + 25
  std::array<int32_t, 2> centre{};
  std::array<int32_t, 2 * kSeats> prizeTargets{};
  std::array<int32_t, 2> labelAnchor{};
  int16_t animationInterval = 0;
  int16_t animationSteps = 0;
  std::vector<uint8_t> closedBox;  // PNG, until handed to the supplied pictures
  std::array<int32_t, 2> boxSize{};
  std::vector<uint8_t> openedBox;  // PNG, likewise
  std::array<int32_t, 2> prizeSize{};
  // The two pictures' numbers among the supplied pictures.
  int closedPicture = 0;
  int openedPicture = 0;
};

struct PropState {
  PropState();
  ~PropState();
  PropState(PropState&&) noexcept;
  PropState& operator=(PropState&&) noexcept;

  std::unique_ptr<PropObject> propPlugin;
  int16_t propState = kPropStateNotTried;
  bool propPumpOn = false;
  bool refused = false;  // the plug-in lacks a method of the list: off for the run
  bool propCloseDeferred = false;
  int16_t propSettlementStage = 0;  // 1 waiting for the scores, 2 settlement shown

  // The floating label `LbProp`.
  int16_t labelTicks = 0;
  int16_t labelCount = 0;
  bool labelShowing = false;

  BoxGeometry boxes;
  int extraBoxImages = 0;  // `ImgProp`(1..n) created at initialisation

  // The settlement waits for the plug-in's prizes.
  bool propScorePending = false;
  bool propScoresArrived = false;
  int scoreWaitTicks = 0;
  Frame keptResultFrame{};
  bool prizeAnimating = false;
  bool treasureCountdownOn = false;

  // The treasure boxes: per screen position the prize (gold, name, items
  // separated by "|"), the box chosen, the countdown and the count-up.
  std::array<double, kSeats> prizeGold{};
  std::array<std::string, kSeats> prizeNames;
  std::array<std::string, kSeats> prizeItems;
  bool boxChosen = false;
  std::array<int16_t, kSeats> chosenBox{-1, -1, -1, -1, -1, -1};
  int16_t secondsLeft = 0;
  int16_t countdownTicks = 0;
  int16_t animStep = 0;
  int16_t animSteps = 0;
  std::array<double, kSeats> running{};
  std::array<float, kSeats> increments{};
  int16_t padWidth = 0;
  int16_t maxNameWidth = 0;
};

}  // namespace vorlan
