// Who reacts to the mouse and the keys in the settlement's windows and on
// the players' pictures of the table.
#include <string>

#include "settlement/settlement_windows.h"
#include "ui/pictures.h"
#include "props/prop_host.h"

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

}  // namespace

void RegisterSettlementInput(Table& t) {
  ScoreWindow(t);
  HeroWindow(t);
  PrepareRemovalDialog(t);
  InputRoutes& in = t.input;

  // Score window: the left button anywhere on it moves it; Image1 closes it.
  for (const char* surface : {"Back", "Caption", "State", "ID", "Tou"}) {
    in.OnMouse("Score", surface, [](Table& t, int, const MouseEvent& e) { StartDrag(t, "Score", e); });
  }
  in.OnMouse("Score", "Image1", [](Table& t, int, const MouseEvent& e) {
    if (LeftPress(e)) t.forms["Score"].Hide();
  });

  // Hero window: a double click on a line shows that hand's board.
  in.OnMouse("Hero", "Image1", [](Table& t, int, const MouseEvent& e) {
    if (LeftPress(e)) t.forms["Hero"].Hide();
  });
  in.OnMouse("Hero", "Grade", [](Table& t, int p, const MouseEvent& e) {
    if (e.kind != MouseEvent::Kind::DoubleClick) return;
    OpenHeroLine(t, p, LineAt(t.forms["Hero"], "Grade", p, e));
  });
  in.OnMouse("Hero", "Num", [](Table& t, int, const MouseEvent& e) {
    if (e.kind != MouseEvent::Kind::DoubleClick) return;
    OpenHeroLine(t, kSeats, LineAt(t.forms["Hero"], "Num", 0, e));
  });

  // Player information on hovering a player's picture or labels.
  for (const char* name : {"Tou", "Cash", "Level", "Nid"}) {
    in.OnMouse("Table", name, [](Table& t, int p, const MouseEvent& e) {
      if (e.kind == MouseEvent::Kind::Move) ShowPlayerInfo(t, p);
    });
  }
  in.OnMouse("Table", "name1", [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) ShowPlayerInfo(t, 1);
  });
  in.OnMouse("Table", "name2", [](Table& t, int, const MouseEvent& e) {
    if (e.kind == MouseEvent::Kind::Move) ShowPlayerInfo(t, 5);
  });
  auto wealthTip = [](Table& t, int, const MouseEvent& e) {
    if (e.kind != MouseEvent::Kind::Move || t.table.wealthMultiplier == 0) return;
    const std::string tip = "财富加倍 ×" + t.window.w("lbwealth").caption;
    t.window.w("Imgwealth").tooltip = tip;
    t.window.w("lbwealth").tooltip = tip;
  };
  in.OnMouse("Table", "Imgwealth", wealthTip);
  in.OnMouse("Table", "lbwealth", wealthTip);
  in.OnMouse("Table", "Bank", [](Table& t, int, const MouseEvent& e) {
    if (LeftPress(e)) PropBankState(t, 0);
    if (e.kind != MouseEvent::Kind::Move || t.ui.bankHovered) return;
    LoadResourcePicture(t, t.window.w("Bank"), kBankHoverPicture);
    t.ui.bankHovered = true;
  });

  // Leaving: Escape on the table (or in the open dialog) and the buttons.
  auto escape = [](Table& t, const KeyEvent& k) {
    if (k.key == kKeyEscape) ShowLeaveDialog(t, LeaveTrigger::EscapeKey);
  };
  in.OnKey("Table", escape);
  in.OnKey("frmExit", escape);
  auto button = [](void (*action)(Table&)) {
    return [action](Table& t, int, const MouseEvent& e) {
      if (LeftPress(e)) action(t);
    };
  };
  in.OnMouse("frmExit", "pbCloseMe", button(LeaveDialogLeave));
  in.OnMouse("frmExit", "pbCancel", button(LeaveDialogStay));
  in.OnMouse("frmOtherExit", "imgOK", button(RemovalDialogOk));
  in.OnMouse("frmOtherExit", "imgCancel", button(RemovalDialogCancel));
}

}  // namespace vorlan
