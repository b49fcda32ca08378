// Who reacts to the mouse and the keys in the settlement's windows and on
// the players' pictures of the table.
#include <string>

#include "props/prop_host.h"
#include "settlement/settlement_windows.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"

namespace vorlan {
namespace {

bool LeftPress(const MouseEvent& e) {
  return e.kind == MouseEvent::Kind::Press && e.button == MouseButton::Left;
}

// The line of a list under the pointer.
int LineAt(const Form& f, const std::string& list, int index, const MouseEvent& e) {
  const Widget* w = f.find(list, index);
  if (!w || w->lineHeight <= 0 || e.y < 0) return -1;
  return w->topIndex + static_cast<int>(e.y) / w->lineHeight;
}

void StartDrag(Table& t, const char* form, const MouseEvent& e) {
  if (LeftPress(e) && t.platform.startCaptionDrag) t.platform.startCaptionDrag(form);
}

// Score window: the left button anywhere on it moves it; Image1 closes it.
void RouteScoreWindow(InputRoutes& in) {
  for (const char* surface : {kWindowBackground, kCaption, kScoreColumns, kScoreName, kPortrait}) {
    in.OnMouse(kScoreWindow, surface,
               [](Table& t, int, const MouseEvent& e) { StartDrag(t, kScoreWindow, e); });
  }
  in.OnMouse(kScoreWindow, kWindowPicture, [](Table& t, int, const MouseEvent& e) {
    if (LeftPress(e)) t.forms[kScoreWindow].Hide();
  });
}

// Hero window: a double click on a line shows that hand's board.
void RouteHeroWindow(InputRoutes& in) {
  in.OnMouse(kHeroWindow, kWindowPicture, [](Table& t, int, const MouseEvent& e) {
    if (LeftPress(e)) t.forms[kHeroWindow].Hide();
  });
  in.OnMouse(kHeroWindow, kHeroList, [](Table& t, int p, const MouseEvent& e) {
    if (e.kind != MouseEvent::Kind::DoubleClick) return;
    OpenHeroLine(t, p, LineAt(t.forms[kHeroWindow], kHeroList, p, e));
  });
  in.OnMouse(kHeroWindow, kHeroRanks, [](Table& t, int, const MouseEvent& e) {
    if (e.kind != MouseEvent::Kind::DoubleClick) return;
    OpenHeroLine(t, kSeats, LineAt(t.forms[kHeroWindow], kHeroRanks, 0, e));
  });
}

// Player information on hovering a player's picture or labels.
void RoutePlayerInfo(InputRoutes& in) {
  for (const char* name : {kPortrait, kSeatGold, kSeatLevel, kSeatName}) {
    in.OnMouse(kTableWindow, name, [](Table& t, int p, const MouseEvent& e) {
      if (e.kind == MouseEvent::Kind::Move) ShowPlayerInfo(t, p);
    });
  }
  in.OnMouse(kTableWindow, kLeftSeatText, [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) ShowPlayerInfo(t, 1);
  });
  in.OnMouse(kTableWindow, kRightSeatText, [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) ShowPlayerInfo(t, 5);
  });
}

// The wealth multiplier's tooltip, and the prop bank's hover picture and click.
void RouteWealthAndBank(InputRoutes& in) {
  auto wealthTip = [](Table& t, int, const MouseEvent& e) {
    if (e.kind != MouseEvent::Kind::Move || t.table.wealthMultiplier == 0) return;
    const std::string tip = "财富加倍 ×" + t.window.w(kWealthFactor).caption;
    t.window.w(kWealthIcon).tooltip = tip;
    t.window.w(kWealthFactor).tooltip = tip;
  };
  in.OnMouse(kTableWindow, kWealthIcon, wealthTip);
  in.OnMouse(kTableWindow, kWealthFactor, wealthTip);
  in.OnMouse(kTableWindow, kPropBank, [](Table& t, int, const MouseEvent& e) {
    if (LeftPress(e)) PropBankState(t, 0);
    if (e.kind != MouseEvent::Kind::Move || t.ui.bankHovered) return;
    LoadResourcePicture(t, t.window.w(kPropBank), kBankHoverPicture);
    t.ui.bankHovered = true;
  });
}

// Leaving: Escape on the table (or in the open dialog) and the buttons.
void RouteLeaving(InputRoutes& in) {
  auto escape = [](Table& t, const KeyEvent& k) {
    if (k.key == kKeyEscape) ShowLeaveDialog(t, LeaveTrigger::EscapeKey);
  };
  in.OnKey(kTableWindow, escape);
  in.OnKey(kLeaveWindow, escape);
  auto button = [](void (*action)(Table&)) {
    return [action](Table& t, int, const MouseEvent& e) {
      if (LeftPress(e)) action(t);
    };
  };
  in.OnMouse(kLeaveWindow, kLeaveButton, button(LeaveDialogLeave));
  in.OnMouse(kLeaveWindow, kStayButton, button(LeaveDialogStay));
  in.OnMouse(kRemovalWindow, kRemovalOk, button(RemovalDialogOk));
  in.OnMouse(kRemovalWindow, kRemovalCancel, button(RemovalDialogCancel));
}

}  // namespace

void RegisterSettlementInput(Table& t) {
  ScoreWindow(t);
  HeroWindow(t);
  PrepareRemovalDialog(t);
  RouteScoreWindow(t.input);
  RouteHeroWindow(t.input);
  RoutePlayerInfo(t.input);
  RouteWealthAndBank(t.input);
  RouteLeaving(t.input);
}

}  // namespace vorlan
