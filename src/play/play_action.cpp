/*
 * Carries out the user's play, pass and hint actions. A play takes the raised hand pictures as the
 * selection and judges them against the play to beat. It then sends one encoded play frame, moves
 * the played pictures into the own play area, removes those slots from the hand and lays out the
 * rest again. Pass and hint work on the same PlayState turn flags. The illegal-play notice form is
 * built the first time it is shown and reused afterwards. RegisterPlayInput routes mouse events on
 * the hand, the buttons and the notice to these actions.
 */
#include "play/play_action.h"

#include <algorithm>
#include <array>
#include <vector>

#include "cards/legality.h"
#include "play/hand_view.h"
#include "play/hint_action.h"
#include "play/table_view.h"
#include "protocol/messages.h"
#include "sound/effects.h"
#include "table/clock.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"

namespace vorlan {
namespace {

constexpr int kNoticeClosePicture = 445;
constexpr int kNoticeBackground = 452;

// The raised slots of the hand, in hand order.
std::vector<HandSlot> Selection(const Table& t) {
  std::vector<HandSlot> out;
  const SeatRecord& own = t.table.seats[0];
  // cardCount is clamped, so an out-of-range count can never index past the slot array.
  const int count = std::clamp<int>(own.cardCount, 0, kHandSize);
  for (int k = 0; k < count; ++k) {
    if (IsRaised(t, own.handSlots[k].pictureIndex)) out.push_back(own.handSlots[k]);
  }
  return out;
}

void StopTurnDisplay(Table& t) {
  // The countdown is reset to the full turn length and its job is disabled, so nothing keeps
  // ticking after the play.
  t.table.countdown = t.table.turnSeconds;
  DisableJob(t.link, kJobTurnCountdown);
  t.play.turnOpen = false;
  HideCountdown(t);
  HideActionButtons(t);
}

// Our cards go to the table at position 0, on the hand pictures that showed
// them. Wild cards standing for another rank follow with their frames, so
// the frames lie above every card.
void LayOutOwnPlay(Table& t, std::span<const HandSlot> play) {
  const int n = static_cast<int>(play.size());
  // The width of hand picture 0 is read before place() resizes any picture, so every card in the
  // play uses the same step unit.
  const double w0 = t.window.w(kHandPictures, 0).width;
  const double top = t.table.seats[0].playAreaTop;
  PlayState::ShownPlay& shown = t.play.shownPlay[0];
  auto place = [&](int k) -> Widget* {
    const int picture = play[k].pictureIndex;
    if (!IsPictureIndex(picture)) return nullptr;
    Widget& w = t.window.w(kHandPictures, picture);
    w.width = kPlayedCardWidth * t.ui.scaleX;
    w.height = kPlayedCardHeight * t.ui.scaleY;
    w.top = top;
    w.left = PlayedCardLeft(t, 0, n, k, w0);
    w.visible = true;
    t.window.BringToFront(kHandPictures, picture);
    return &w;
  };
  auto framed = [&](int k) {
    const CardWord c = play[k].card;
    return IsWild(c) && StandsForOf(c) != RankOf(c);
  };
  // First pass: plain cards only. The second pass then places each framed wild card and its frame,
  // so each frame is brought to the front after every card.
  for (int k = 0; k < n; ++k) {
    if (!framed(k)) place(k);
  }
  // Frames are taken from index 0 in the order the framed cards appear, not by their position in
  // the play.
  int frame = 0;
  for (int k = 0; k < n; ++k) {
    if (!framed(k)) continue;
    Widget* card = place(k);
    Widget& f = t.window.w(kWildFrame0, frame);
    LoadResourcePicture(t, f, kWildFramePicture);
    f.stretch = true;
    f.width = kPlayedCardWidth * t.ui.scaleX;
    f.height = kPlayedCardHeight * t.ui.scaleY;
    if (card) {
      f.left = card->left;
      f.top = card->top;
    }
    f.visible = true;
    t.window.BringToFront(kWildFrame0, frame);
    ++frame;
  }
  // Records which pictures now lie on the table, so that TakeOffTable can hide them before this
  // position's next play is drawn.
  for (int k = 0; k < n; ++k) shown.pictures[k] = play[k].pictureIndex;
  shown.count = static_cast<int16_t>(n);
}

// Drops the slots whose pictures are raised (the cards just played); the
// others keep their order and pictures.
void CloseGap(Table& t) {
  SeatRecord& own = t.table.seats[0];
  // cardCount is clamped first, so the shifting loop never reads past the slot array.
  own.cardCount = static_cast<int16_t>(std::clamp<int>(own.cardCount, 0, kHandSize));
  int k = 0;
  while (k < own.cardCount) {
    // k does not advance after a removal, because the next slot has shifted into k. Example: with
    // raised A, raised B and plain C, A is removed, B moves to 0 and is removed too, and C is kept
    // at slot 0.
    if (IsRaised(t, own.handSlots[k].pictureIndex)) {
      for (int m = k; m + 1 < own.cardCount; ++m) own.handSlots[m] = own.handSlots[m + 1];
      own.handSlots[own.cardCount - 1] = HandSlot{};
      --own.cardCount;
    } else {
      ++k;
    }
  }
}

}  // namespace

Frame BuildPlayMessage(uint8_t ownSeatBit, std::span<HandSlot> selection, int32_t groupSize,
                       int16_t playKey) {
  // At most kHandSize cards are encoded; any further entries in the selection are dropped.
  const int n = static_cast<int>(std::min<std::size_t>(selection.size(), kHandSize));
  selection = selection.first(static_cast<std::size_t>(n));
  PlayMsg m;
  m.seatBit = ownSeatBit;
  m.kind = play::kPlay;
  m.count = static_cast<uint8_t>(n);
  m.groupSize = static_cast<uint8_t>(groupSize);
  // The span is a view of the caller's vector, so this reordering is also seen by PlaySelection.
  // It then lays out its cards in the same order they are sent.
  OrderPlayCards(selection, playKey);
  AssignStandsFor(selection, playKey);
  // The tags go in the order before a play of wild cards only has moved its
  // key-rank cards to the front.
  std::array<HandSlot, kHandSize> tagOrder{};
  std::copy(selection.begin(), selection.end(), tagOrder.begin());
  const bool allWild = n > 0 && std::all_of(selection.begin(), selection.end(),
                                            [](const HandSlot& s) { return IsWild(s.card); });
  // Example: if the ordered selection of wild cards is [K1, K2, X], where K1 and K2 have rank
  // playKey, then keyed = 2. The rotation gives tag order [X, K1, K2], while the cards stay [K1,
  // K2, X].
  if (allWild && n >= 2) {
    const auto keyed = std::count_if(selection.begin(), selection.end(),
                                     [&](const HandSlot& s) { return RankOf(s.card) == playKey; });
    std::rotate(tagOrder.begin(), tagOrder.begin() + keyed, tagOrder.begin() + n);
  }
  for (int k = 0; k < n; ++k) {
    // Tag k and card k can therefore come from different slots.
    m.tags[k] = TagOf(tagOrder[k].card);
    m.cards[k] = selection[k].card;
  }
  return EncodePlay(m);
}

void PlaySelection(Table& t) {
  std::vector<HandSlot> play = Selection(t);
  // With nothing raised the action does nothing, and no notice is shown.
  if (play.empty()) return;
  std::vector<CardWord> cards;
  for (const HandSlot& s : play) cards.push_back(s.card);
  const PlayJudgement judged = JudgePlay(cards, t.play.lastPlay);
  // A group size of 0 means the cards form no group and is always refused. Legality is checked
  // only when there is a play to beat, so a lead accepts any group.
  if (judged.groupSize == 0 || (t.play.lastPlay.lastPlayGroupSize != 0 && !judged.legal)) {
    ShowIllegalNotice(t);
    return;
  }

  StopTurnDisplay(t);
  Frame message = BuildPlayMessage(t.table.ownSeatBit(), play, judged.groupSize, judged.playKey);
  // Without canAct nothing is sent, recorded or laid out. The turn display has already been
  // stopped above.
  if (!t.play.canAct) return;
  t.play.canAct = false;
  // ownPlaySent is later passed to PromptFollow as part of the hint proposal.
  t.play.ownPlaySent = true;
  SendFrame(t.link, message);

  // The cards are collected again because BuildPlayMessage reordered play, so the recorded last
  // play matches the order that was sent.
  cards.clear();
  for (const HandSlot& s : play) cards.push_back(s.card);
  RecordLastPlay(t.play.lastPlay, static_cast<int16_t>(judged.groupSize), cards, 0);
  // LayOutOwnPlay runs before CloseGap, because it uses the played slots' pictures. CloseGap runs
  // before LayOutHand, because LayOutHand lays out slots 0..cardCount-1, which must no longer
  // include the played cards.
  LayOutOwnPlay(t, play);
  CloseGap(t);
  LayOutHand(t);
  // When the play empties the hand, the own seat takes the next finishing place.
  if (t.table.seats[0].cardCount == 0) MarkFinished(t, 0);
  HideIllegalNotice(t);
  ShowSideStacks(t);
}

void PassTurn(Table& t) {
  if (t.table.timeoutCount > 0) t.table.timeoutCount = 0;
  PlayTableEffect(t, kSoundPass);
  // A pass frame is sent only with canAct. The countdown, flags, buttons and hand are reset either
  // way.
  if (t.play.canAct) {
    Frame pass = PassFrame(t.table.ownSeatBit());
    SendFrame(t.link, pass);
  }
  DisableJob(t.link, kJobTurnCountdown);
  HideCountdown(t);
  t.play.turnOpen = false;
  t.play.canAct = false;
  for (int i = 0; i <= 2; ++i) t.window.w(kActionButton, i).visible = false;
  LowerHand(t);
  // Each button gets back picture 3*i of playButtons; the hover handler loads picture 3*i+1.
  for (int i = 0; i <= 2; ++i) {
    Widget& b = t.window.w(kActionButton, i);
    b.enabled = false;
    LoadResourcePicture(t, b, t.ui.pictures.playButtons[3 * i]);
  }
}

void HintPress(Table& t) {
  PlayTableEffect(t, kSoundHint);
  LowerHand(t);
  PromptOutcome outcome = PromptOutcome::Nothing;
  // With no group to beat the user is leading, so the lead proposal is used instead of a follow.
  if (t.play.lastPlay.lastPlayGroupSize == 0) {
    outcome = PromptLead(t, t.play.handCardTop);
  } else {
    outcome = PromptFollow(t, t.play.lastPlay.lastPlayGroupSize, t.play.lastPlay.lastPlayCardCount,
                           t.play.lastPlay.lastPlayCards, t.play.handCardTop, t.play.ownPlaySent);
  }
  if (outcome == PromptOutcome::Passed) {
    t.play.turnOpen = false;
    t.play.canAct = false;
  }
}

void ActionButtonClick(Table& t, int i) {
  HideIllegalNotice(t);
  // The notice is hidden before this guard, so any click on a button dismisses it, even when the
  // button does not act.
  if (!t.table.countdownsEnabled || !t.play.canAct) return;
  switch (i) {
    case 0:
      if (t.table.timeoutCount > 0) t.table.timeoutCount = 0;
      PlaySelection(t);
      break;
    case 1: HintPress(t); break;
    case 2: PassTurn(t); break;
    default: break;
  }
}

void ShowIllegalNotice(Table& t) {
  Form& notice = t.forms[kIllegalPlayWindow];
  // An empty caption marks a notice that has not been built yet, so the building below runs only
  // once.
  if (notice.caption.empty()) {
    // First use: the notice builds itself and sits over the table window.
    notice.caption = "出牌非法";
    // The form's size is 240 by 110 pixels converted with kTwipsPerPixel, while the pictures
    // inside it are sized in plain units.
    notice.width = 240 * kTwipsPerPixel;
    notice.height = 110 * kTwipsPerPixel;
    notice.topmost = true;
    Widget& back = notice.w(kNoticePicture);
    LoadResourcePicture(t, back, kNoticeBackground);
    back.width = 240;
    back.height = 110;
    // z of -1 keeps the background underneath the label and the close picture.
    back.z = -1;
    Widget& text = notice.w(kDialogNote);
    text.kind = WidgetKind::Label;
    text.caption = "不符合规则！";
    text.left = 70;
    text.top = 45;
    text.width = 140;
    text.height = 24;
    text.fontSize = 12;
    text.color = Color{255, 255, 255};
    // The close picture is the kDialogText widget. RegisterPlayInput hides the notice when it is
    // pressed.
    Widget& close = notice.w(kDialogText);
    LoadResourcePicture(t, close, kNoticeClosePicture);
    close.left = 212;
    close.top = 6;
    close.width = 20;
    close.height = 16;
    notice.CentreOver(t.window);
  }
  notice.Show();
}

void HideIllegalNotice(Table& t) {
  if (t.forms[kIllegalPlayWindow].visible) t.forms[kIllegalPlayWindow].Hide();
}

void HideActionButtons(Table& t) {
  for (int i = 0; i <= 2; ++i) {
    Widget& b = t.window.w(kActionButton, i);
    b.visible = false;
    b.enabled = false;
  }
}

void ShowActionButtons(Table& t, bool leading) {
  for (int i = 0; i <= 2; ++i) {
    Widget& b = t.window.w(kActionButton, i);
    b.enabled = true;
    b.visible = true;
    t.window.BringToFront(kActionButton, i);
  }
  // When leading, the pass button is hidden and disabled again after the loop enabled it.
  if (leading) {
    Widget& pass = t.window.w(kActionButton, 2);
    pass.enabled = false;
    pass.visible = false;
  }
}

void RegisterPlayInput(Table& t) {
  t.input.OnMouse(kTableWindow, kHandPictures, [](Table& t, int i, const MouseEvent& e) {
    // Only presses reach the hand; move and other events on hand pictures are ignored.
    if (e.kind == MouseEvent::Kind::Press) HandCardPress(t, i, e.button);
  });
  t.input.OnMouse(kTableWindow, kActionButton, [](Table& t, int i, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Press && e.button == MouseButton::Left) {
      ActionButtonClick(t, i);
    } else if (e.kind == MouseEvent::Kind::Move && (i == 0 || i == 1) && !t.ui.playButtonHover[i]) {
      // Play and hint light up under the mouse; the table restores them.
      t.ui.playButtonHover[i] = true;
      // The playButtonHover flag makes the hover picture load only once per hover, not on every
      // move event.
      LoadResourcePicture(t, t.window.w(kActionButton, i), t.ui.pictures.playButtons[3 * i + 1]);
    }
  });
  t.input.OnMouse(kIllegalPlayWindow, kDialogText, [](Table& t, int, const MouseEvent& e) {
    // Any mouse button pressed on the close picture hides the notice.
    if (e.kind == MouseEvent::Kind::Press) HideIllegalNotice(t);
  });
}

}  // namespace vorlan
