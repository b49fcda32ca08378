// The player information window and the table's small hover pictures.
#include <array>
#include <cmath>
#include <string>

#include "protocol/gbk.h"
#include "settlement/settlement.h"
#include "settlement/settlement_windows.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"

namespace vorlan {
namespace {

constexpr int kRows = 9;
constexpr int kInfoWidth = 250, kInfoHeight = 250;
constexpr int kInfoBackground = 450;

// Captions of rows 0..8 for positions 0, 2, 3, 4 and for positions 1 and 5.
constexpr std::array<const char*, kRows> kCaptionsFront = {
    "玩家昵称", "性    别", "所 在 地", "积    分", "信 用 度",
    "登录次数", "掉线次数", "胜场次数", "败场次数"};
constexpr std::array<const char*, kRows> kCaptionsSide = {
    "玩家昵称", "头    衔", "当前现金", "积    分", "当前级别",
    "登录次数", "掉线次数", "胜场次数", "败场次数"};

// Built once: sizes are in twips, kTwipsPerPixel per pixel, and the background sits at z -1000
// behind every label. Rows are 23 pixels apart starting at 36, so row 8 starts at 220.
Form& InformationWindow(Table& t) {
  Form& f = t.forms[kPlayerInfoWindow];
  if (f.find(kWindowBackground)) return f;
  f.width = kInfoWidth * kTwipsPerPixel;
  f.height = kInfoHeight * kTwipsPerPixel;
  f.alpha = 200;
  Widget& back = f.w(kWindowBackground);
  back.picture = kInfoBackground;
  back.width = kInfoWidth;
  back.height = kInfoHeight;
  back.stretch = true;
  back.z = -1000;
  for (int r = 0; r < kRows; ++r) {
    Widget& caption = f.w(kInfoCaption, r);
    caption.kind = WidgetKind::Label;
    caption.left = 16;
    caption.top = 36 + r * 23;
    caption.width = 76;
    caption.height = 20;
    caption.caption = kCaptionsFront[r];
    caption.color = Color{90, 50, 20};
    Widget& value = f.w(kInfoValue, r);
    value.kind = WidgetKind::Label;
    value.left = 96;
    value.top = caption.top - 2;
    value.height = 22;
    value.fontSize = 12;
    value.transparent = true;
  }
  return f;
}

// A value label as wide as its text.
void SetValue(Form& f, int row, const std::string& text) {
  Widget& value = f.w(kInfoValue, row);
  value.caption = text;
  value.width = DisplayColumns(text) * 9 + 4;
}

}  // namespace

void ShowPlayerInfo(Table& t, int p) {
  if (p < 0 || p >= kSeats) return;
  Form& f = InformationWindow(t);
  const PlayerInfo& info = t.table.players[p];
  // Nothing happens for a seat without a nickname or while the window already shows. It must be
  // hidden, as OnTableSurfaceHover does, before another player can be shown.
  if (f.visible || info.nickname.empty()) return;

  // Placement is an offset from the table backdrop's top left corner, scaled by the backdrop's
  // width W and height H.
  const Widget& table = t.window.w(kTableBackdrop);
  const double W = table.width, H = table.height;
  double dx = 0, dy = 0;
  switch (p) {
    case 0: dy = (t.ui.scaleX < 1 ? 0.3 : 0.42) * H; break;
    case 1: dy = 0.48 * H; break;
    case 5: dx = 0.78 * W; dy = 0.48 * H; break;
    default:
      // Positions 2 to 4 step by a third of the width, with whole-number division. With W at 900,
      // position 4 gives lround(1800) / 3, so dx is 600.
      dx = static_cast<double>(static_cast<long>(std::lround((p - 2) * W)) / 3);
      dy = 0.11 * H;
  }
  f.left = t.window.left + static_cast<int>((table.left + dx) * kTwipsPerPixel);
  f.top = t.window.top + static_cast<int>((table.top + dy) * kTwipsPerPixel);

  // Positions 1 and 5 swap the captions and values of rows 1, 2 and 4; the other rows are the same
  // for every position.
  const bool side = p == 1 || p == 5;
  for (int r : {1, 2, 4})
    f.w(kInfoCaption, r).caption = side ? kCaptionsSide[r] : kCaptionsFront[r];
  SetValue(f, 0, info.nickname);
  SetValue(f, 1, side ? info.title : (info.sex != 0 ? "男" : "女"));
  SetValue(f, 2, side ? PlainNumber(info.gold) : info.location);
  SetValue(f, 3, PlainNumber(info.points));
  SetValue(f, 4, side ? info.levelName : PlainNumber(info.credit));
  SetValue(f, 5, std::to_string(info.logins));
  SetValue(f, 6, std::to_string(info.disconnects));
  SetValue(f, 7, std::to_string(info.wins));
  SetValue(f, 8, std::to_string(info.losses));
  f.Show();
}

void OnTableSurfaceHover(Table& t) {
  t.forms[kPlayerInfoWindow].Hide();
  // The bank picture is reloaded only when it was shown hovered, and the flag is cleared so later
  // hovers skip the reload.
  if (t.ui.bankHovered) {
    LoadResourcePicture(t, t.window.w(kPropBank), kBankPicture);
    t.ui.bankHovered = false;
  }
}

}  // namespace vorlan
