/*
 * Runs the treasure-box round on the shared prop label and box widgets. StartTreasureRound lays
 * out the closed boxes and a five-second prompt. Either TreasureCountdownTick, fed by the pump, or
 * BoxClicked then leads to OpenBoxes, which glides the chosen boxes to the centre and starts the
 * count-up on the prop timer. PrizeCountUpTick calls PrizeText once per timer tick until
 * animSteps, then the prizes glide to their seats and the kept settlement is shown. All state
 * lives in t.props: chosenBox holds box indices per screen position, −1 meaning none, and
 * prizeAnimating decides what prop-timer ticks do.
 */
#include "props/treasure_boxes.h"

#include <cmath>
#include <cstdio>
#include <random>

#include "chat/chat_lines.h"
#include "chat/talk_window.h"
#include "props/prop_boxes.h"
#include "props/prop_host.h"
#include "props/prop_object.h"
#include "ui/model/widget_names.h"

namespace vorlan {
namespace {

constexpr int kBoxesPerPlayer = 5;
constexpr int kTicksPerSecond = 20;
constexpr int kGlideMoves = 5;
constexpr int kGlidePauseMs = 37;
constexpr Color kRed{255, 0, 0};
constexpr Color kYellow{255, 255, 0};

// Uniform over 0 to upTo inclusive, so RandomBox(3) yields 0 to 3; the generator is seeded once
// and shared by every call.
int RandomBox(int upTo) {
  static std::mt19937 random{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, upTo)(random);
}

// A seat takes part when it has a prize name or prize items; gold alone does not count here.
bool TakesPart(const PropState& s, int p) {
  return !s.prizeNames[p].empty() || !s.prizeItems[p].empty();
}

// Splits on '|' and drops empty pieces, so "a||b|" gives {"a", "b"} and an empty list gives
// nothing.
std::vector<std::string> Items(const std::string& list) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t bar = list.find('|', start);
    if (bar == std::string::npos) bar = list.size();
    if (bar > start) out.push_back(list.substr(start, bar - start));
    start = bar + 1;
  }
  return out;
}

// Box images are kPropButton widgets numbered across all groups of five, so 0 to 4 are the first
// group, the one BoxClicked accepts.
Widget& Box(Table& t, int index) { return t.window.w(kPropButton, index); }

// Skipped once the plug-in is no longer ready.
void ShowGif(Table& t, bool on) {
  if (!PropsReady(t)) return;
  std::vector<vp_value> args = {IntArg(VP_INT16, 1), BoolArg(on)};
  CallProp(t, "ShowGif", args);
}

// Five moves from where the image is to (x, y), events flowing between them.
void Glide(Table& t, int index, double x, double y) {
  // The start is taken once, so each move is a fixed fraction of the same path: from x1 = 100 to x
  // = 200 the moves land on 120, 140, 160, 180 and 200.
  const double x1 = Box(t, index).left, y1 = Box(t, index).top;
  for (int i = 1; i <= kGlideMoves; ++i) {
    // Looked up again on every move because events are pumped between moves.
    Widget& box = Box(t, index);
    box.left = x1 + i * (x - x1) / kGlideMoves;
    box.top = y1 + i * (y - y1) / kGlideMoves;
    ++t.activity;
    // Each pause pumps events for up to 37 ms with t.ended as the stop condition, so a full glide
    // takes about 185 ms and callers must check t.ended afterwards.
    t.platform.loop.WaitPumping(kGlidePauseMs, [&t] { return t.ended; });
    if (t.ended) return;
  }
}

void FlyBoxToCentre(Table& t, int index) {
  const BoxGeometry& g = t.props.boxes;
  if (index < 0 || index >= kBoxCount) return;
  Box(t, index).enabled = false;
  // The other boxes of the same group of five are hidden: index 7 is group 1, boxes 5 to 9.
  const int group = index / kBoxesPerPlayer;
  for (int i = group * kBoxesPerPlayer; i < (group + 1) * kBoxesPerPlayer; ++i) {
    if (i == index || !Box(t, i).visible) continue;
    Box(t, i).visible = Box(t, i).enabled = false;
  }
  // The target is the top-left corner that centres the box on g.centre, hence half the box size is
  // subtracted.
  Glide(t, index, g.centre[0] - g.boxSize[0] / 2.0, g.centre[1] - g.boxSize[1] / 2.0);
  Box(t, index).visible = false;
}

void FlyPrizeToSeat(Table& t, int index, int p) {
  const BoxGeometry& g = t.props.boxes;
  if (index < 0 || index >= kBoxCount) return;
  // The same widget becomes the opened picture at prize size, starts centred and glides to the
  // seat's target, whose x is at p and y at p + kSeats in prizeTargets.
  Widget& box = Box(t, index);
  box.width = g.prizeSize[0];
  box.height = g.prizeSize[1];
  box.picture = g.openedPicture;
  box.left = g.centre[0] - box.width / 2;
  box.top = g.centre[1] - box.height / 2;
  box.visible = true;
  t.window.BringToFront(kPropButton, index);
  Glide(t, index, g.prizeTargets[p], g.prizeTargets[p + kSeats]);
}

// Each display column is 14 wide; the caption starts with "5\n", matching the countdown's first
// second and the "seconds\nprompt" form TreasureCountdownTick writes.
void ShowPrompt(Table& t, const std::string& prompt, Color colour) {
  const BoxGeometry& g = t.props.boxes;
  Widget& panel = t.window.w(kPropLabel);
  panel.kind = WidgetKind::Label;
  panel.width = 14.0 * DisplayWidth(prompt);
  panel.height = 50;
  panel.left = g.labelAnchor[0] - panel.width / 2;
  panel.top = g.labelAnchor[1];
  panel.color = colour;
  panel.align = TextAlign::Centre;
  panel.caption = "5\n" + prompt;
  panel.visible = true;
  t.window.BringToFront(kPropLabel);
}

// Rounds to whole units, right-aligned in `width` columns: Amount(1234.6, 6) is "  1235"; width 0
// gives the bare digits, which PrizeText uses to measure the largest amount.
std::string Amount(double gold, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.0f", width, gold);
  return buf;
}

}  // namespace

// ASCII bytes count one, UTF-8 lead bytes two and continuation bytes nothing, so "ab中" measures 4.
int DisplayWidth(const std::string& text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c < 0x80) {
      ++width;
    } else if (c >= 0xC0) {
      width += 2;  // the lead byte of a character outside ASCII
    }
  }
  return width;
}

void StartTreasureRound(Table& t) {
  PropState& s = t.props;
  const BoxGeometry& g = s.boxes;
  t.window.w(kPropLabel).caption.clear();
  s.chosenBox.fill(-1);
  int first = -1;
  for (int p = 0; p < kSeats && first < 0; ++p) {
    if (TakesPart(s, p)) first = p;
  }
  // With nobody entitled there is no round; the kept settlement is shown at once.
  if (first < 0) {
    ShowKeptSettlement(t);
    return;
  }
  auto place = [&](int index, bool clickable) {
    Widget& box = Box(t, index);
    box.left = g.boxPositions[index];
    box.top = g.boxPositions[index + kBoxCount];
    box.width = g.boxSize[0];
    box.height = g.boxSize[1];
    box.picture = g.closedPicture;
    box.visible = true;
    box.enabled = clickable;
    t.window.BringToFront(kPropButton, index);
  };
  std::string prompt;
  // When position 0 takes part, only its five boxes are placed, clickable, and no box is picked
  // for the others. Otherwise each other participant in turn gets the next group of five, not
  // clickable, plus a random pick: the second such participant's boxes are 5 to 9 and its pick is
  // 5 plus 0 to 3.
  if (first == 0) {
    for (int i = 0; i < kBoxesPerPlayer; ++i) place(i, true);
    prompt = "请选择一个宝箱打开";
  } else {
    int k = 0;
    for (int p = 1; p < kSeats; ++p) {
      if (!TakesPart(s, p)) continue;
      for (int i = 0; i < kBoxesPerPlayer; ++i) place(kBoxesPerPlayer * k + i, false);
      s.chosenBox[p] = static_cast<int16_t>(kBoxesPerPlayer * k + RandomBox(3));
      ++k;
    }
    prompt = "请等待其他玩家打开宝箱";
  }
  ShowPrompt(t, prompt, kRed);
  // Cleared so PropTimerTick does not hide the prompt as an expired timed label.
  s.labelShowing = false;
  s.treasureCountdownOn = true;
  s.countdownTicks = 0;
  s.secondsLeft = 5;
}

void TreasureCountdownTick(Table& t) {
  PropState& s = t.props;
  // Only every kTicksPerSecond-th call counts a second: secondsLeft drops from 5 to 4 on the 20th
  // call.
  if (!s.treasureCountdownOn || ++s.countdownTicks % kTicksPerSecond != 0) return;
  --s.secondsLeft;
  ++t.activity;
  // Once a box has been clicked the countdown just stops, since BoxClicked has already opened the
  // boxes.
  if (s.boxChosen) {
    s.treasureCountdownOn = false;
    return;
  }
  Widget& panel = t.window.w(kPropLabel);
  // Position 0 without gold or items only watches, so the others' boxes open when secondsLeft
  // reaches 2, three seconds in; otherwise a box 0 to 3 is picked for the user when it reaches 0.
  const bool waiting = s.prizeGold[0] <= 0 && s.prizeItems[0].empty();
  panel.caption = std::to_string(s.secondsLeft) + "\n" +
                  (waiting ? "请等待玩家打开宝箱" : "请选择一个宝箱打开");
  if (waiting && s.secondsLeft <= 2) {
    s.treasureCountdownOn = false;
    OpenBoxes(t, -1);
  } else if (!waiting && s.secondsLeft < 1) {
    s.treasureCountdownOn = false;
    OpenBoxes(t, RandomBox(3));
  }
}

void BoxClicked(Table& t, int index) {
  PropState& s = t.props;
  // Accepts one click per round, only in the boxes state and only on an enabled box of the first
  // group.
  if (s.propState != kPropStateBoxes || s.boxChosen) return;
  if (index < 0 || index >= kBoxesPerPlayer || !Box(t, index).enabled) return;
  s.boxChosen = true;
  OpenBoxes(t, index);
}

void OpenBoxes(Table& t, int choice) {
  PropState& s = t.props;
  // With choice −1 each other seat's preselected box flies; otherwise the user's pick is recorded
  // at position 0 and flies alone.
  if (choice < 0) {
    for (int p = 1; p < kSeats; ++p) {
      if (s.chosenBox[p] >= 0) FlyBoxToCentre(t, s.chosenBox[p]);
    }
  } else {
    s.chosenBox[0] = static_cast<int16_t>(choice);
    FlyBoxToCentre(t, choice);
  }
  if (t.ended) return;
  for (int16_t box : s.chosenBox) {
    if (box >= 0) Box(t, box).visible = Box(t, box).enabled = false;
  }
  if (s.propState == kPropStateBoxes) ShowGif(t, true);
  if (!PropsReady(t)) return;
  // With prizeAnimating set, PropTimerTick hands each tick to PrizeCountUpTick, which re-enables
  // the timer itself.
  t.timers.prop->SetInterval(s.boxes.animationInterval);
  s.animStep = 0;
  s.prizeAnimating = true;
  s.labelShowing = false;
  s.animSteps = s.boxes.animationSteps;
  PrizeText(t, -1);
  t.timers.prop->SetEnabled(true);
}

void PrizeCountUpTick(Table& t) {
  PropState& s = t.props;
  // Steps 1 to animSteps − 1 redraw and keep the timer going; reaching animSteps ends the
  // animation with the exact figures.
  if (++s.animStep < s.animSteps) {
    PrizeText(t, s.animStep);
    t.timers.prop->SetEnabled(true);
    return;
  }
  s.prizeAnimating = false;
  s.animStep = 0;
  PrizeText(t, s.animSteps);
  ShowGif(t, false);
  // chosenBox[0] stays −1 when the user opened nothing, so only the others' prizes fly.
  if (s.chosenBox[0] == -1) {
    for (int p = 1; p < kSeats; ++p) {
      if (s.chosenBox[p] >= 0) FlyPrizeToSeat(t, s.chosenBox[p], p);
    }
  } else {
    FlyPrizeToSeat(t, s.chosenBox[0], 0);
  }
  if (t.ended) return;
  ShowKeptSettlement(t);
}

void PrizeText(Table& t, int step) {
  PropState& s = t.props;
  Widget& panel = t.window.w(kPropLabel);
  // Preparation zeroes the running totals, sets each gold seat's per-step increment and sizes the
  // panel: 1000 gold over 10 steps gives increments of 100 and padWidth 4.
  if (step < 0) {
    s.running.fill(0);
    s.increments.fill(0);
    int lines = 0, widestItem = 0, maxName = 0;
    double largest = 0;
    for (int p = 0; p < kSeats; ++p) {
      maxName = std::max(maxName, DisplayWidth(s.prizeNames[p]));
      if (s.prizeGold[p] > 0) {
        s.increments[p] = static_cast<float>(s.prizeGold[p] / std::max<int>(s.animSteps, 1));
        // Each seat with gold reserves two lines and each item one; under three lines the panel
        // stays 50 high, otherwise it is 30 per line.
        lines += 2;
        largest = std::max(largest, s.prizeGold[p]);
      }
      for (const std::string& item : Items(s.prizeItems[p])) {
        ++lines;
        widestItem = std::max(widestItem, DisplayWidth(item));
      }
    }
    s.maxNameWidth = static_cast<int16_t>(maxName);
    s.padWidth = static_cast<int16_t>(Amount(largest, 0).size());
    panel.height = lines < 3 ? 50 : 30.0 * lines;
    // Measured in display columns: padded amount plus longest name plus 4, or widest item plus 4,
    // whichever is larger.
    const int widthUnits = std::max(s.padWidth + s.maxNameWidth + 4, widestItem + 4);
    panel.width = 14.0 * widthUnits;
    panel.caption.clear();
    panel.left = s.boxes.labelAnchor[0] - panel.width / 2;
    panel.top = s.boxes.labelAnchor[1];
    panel.align = TextAlign::Centre;
    panel.color = kYellow;
    panel.visible = true;
    t.window.BringToFront(kPropLabel);
    return;
  }
  // Each step shows the rounded running total before adding the increment, so with increments of
  // 100 step 1 shows 0 and step 2 shows 100; the last step shows the exact gold.
  const bool last = step >= s.animSteps;
  std::string text;
  auto addLine = [&](const std::string& line) {
    if (!text.empty()) text += "\n";
    text += line;
    if (last) AddHistoryLine(t, line);
  };
  for (int p = 0; p < kSeats; ++p) {
    if (s.prizeGold[p] == 0) continue;
    const double shown = last ? s.prizeGold[p] : std::round(s.running[p]);
    addLine(s.prizeNames[p] + Amount(shown, s.padWidth) + "金币");
    s.running[p] += s.increments[p];
  }
  // On the last step the items follow all gold lines, and the whole text goes to history and the
  // ticker.
  if (last) {
    for (int p = 0; p < kSeats; ++p) {
      for (const std::string& item : Items(s.prizeItems[p])) addLine(item);
    }
    PushTicker(t, text);
  }
  panel.caption = text;
}

}  // namespace vorlan
