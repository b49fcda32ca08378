// What the plug-in asks the table to do, one output at a time, and the
// floating label's timing.
#include <charconv>
#include <cstdio>

#include "chat/chat_display.h"
#include "props/prop_boxes.h"
#include "props/prop_host.h"
#include "props/prop_object.h"
#include "props/treasure_boxes.h"
#include "transport/pump.h"
#include "ui/model/widget_names.h"

namespace vorlan {
namespace {

// More outputs in one tick than this are the plug-in's garbage.
constexpr int64_t kMaxOutputsPerTick = 64;

// One output of `GetSendBuff`, copied out of the plug-in's memory before any
// of it is acted on (acting may call the plug-in again).
struct PropOutput {
  int64_t kind = -1;
  std::string text;
  std::vector<uint8_t> frame;
  std::vector<int32_t> geometry;
  std::vector<int32_t> style;
};

// The text as a whole number, or nullopt for anything else.
std::optional<int> Number(const std::string& text) {
  std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  int n = 0;
  auto [end, ec] = std::from_chars(text.data() + b, text.data() + e + 1, n);
  if (ec != std::errc() || end != text.data() + e + 1) return std::nullopt;
  return n;
}

bool Within(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

void ShowFloatingLabel(Table& t, const PropOutput& out) {
  if (out.text.empty() || out.geometry.size() != 4 || out.style.size() < 5) return;
  const auto& g = out.geometry;
  const auto& s = out.style;
  if (!Within(g[0], 0, 4096) || !Within(g[1], 0, 4096) || !Within(g[2], -4096, 4096) ||
      !Within(g[3], -4096, 4096) || !Within(s[0], 0, 600000) || !Within(s[1], 0, 32767) ||
      !Within(s[2], 1, 200) || !Within(s[4], 0, 2)) {
    return;
  }
  Widget& label = t.window.w(kPropLabel);
  label.kind = WidgetKind::Label;
  label.visible = false;
  label.width = g[0];
  label.height = g[1];
  label.left = g[2];
  label.top = g[3];
  label.fontSize = s[2];
  // The colour comes as 0x00BBGGRR.
  const uint32_t c = static_cast<uint32_t>(s[3]);
  label.color = Color{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                      static_cast<uint8_t>(c >> 16)};
  // Style 4: 0 left, 1 right, 2 centred.
  label.align = s[4] == 1 ? TextAlign::Right : s[4] == 2 ? TextAlign::Centre : TextAlign::Left;
  label.caption = out.text;
  label.visible = true;
  t.window.BringToFront(kPropLabel);
  PropState& p = t.props;
  if (s[0] >= 1 && s[1] >= 1) {
    t.timers.prop->SetInterval(s[0]);
    p.labelTicks = static_cast<int16_t>(s[1]);
    p.labelCount = 0;
    p.labelShowing = true;
    t.timers.prop->SetEnabled(true);
  } else {
    // An untimed label stays until it is replaced or cleared, even when the
    // one before it was timed.
    p.labelShowing = false;
    p.labelCount = 0;
  }
}

void Act(Table& t, PropOutput& out) {
  switch (out.kind) {
    case 0:
      if (!out.text.empty()) ShowChatLine(t, out.text);
      break;
    case 1: ShowFloatingLabel(t, out); break;
    case 2:
      if (out.frame.size() == kFrameSize) {
        Frame f{};
        std::copy(out.frame.begin(), out.frame.end(), f.begin());
        SendFrame(t.link, f);
      }
      break;
    case 3:
      if (auto n = Number(out.text); n && *n >= 1 && *n <= 5) {
        t.input.Mouse(t, kTableWindow, kPortrait, *n,
                      MouseEvent{MouseEvent::Kind::Press, MouseButton::Left, 0, 0});
      }
      break;
    case 4:
      if (auto n = Number(out.text); n && *n >= 1 && *n <= 255) {
        t.input.Key(t, kTableWindow, KeyEvent{*n, "", false});
      }
      break;
    case 5:
      if (auto n = Number(out.text); n && *n >= 0 && *n <= 5) {
        t.input.Mouse(t, kTableWindow, kPortrait, *n, MouseEvent{});
      }
      break;
    default: break;  // unknown kinds are the plug-in's business
  }
}

}  // namespace

void PropOutputPump(Table& t) {
  if (!t.props.propPumpOn || !PropsReady(t)) return;
  std::vector<vp_value> none;
  vp_value result{};
  if (CallProp(t, "CheckSendBuff", none, &result) != VP_OK) return;
  const int64_t n = std::min(AsInt(result).value_or(0), kMaxOutputsPerTick);
  for (int64_t i = 0; i < n && PropsReady(t); ++i) {
    std::string picture, text;
    std::vector<vp_value> args = {EmptyArg(VP_PICTURE),      TextArg(text, true),
                                  BytesArg(nullptr, 0, true), IntArg(VP_INT16, -1, true),
                                  EmptyArg(VP_ARRAY_INT32),  EmptyArg(VP_ARRAY_INT32)};
    if (CallProp(t, "GetSendBuff", args, nullptr) != VP_OK) return;
    PropOutput out;
    out.kind = AsInt(args[3]).value_or(-1);
    out.text = AsText(args[1]).value_or("");
    out.frame = AsBytes(args[2]).value_or(std::vector<uint8_t>{});
    out.geometry = AsInt32Array(args[4]).value_or(std::vector<int32_t>{});
    out.style = AsInt32Array(args[5]).value_or(std::vector<int32_t>{});
    ++t.activity;
    Act(t, out);
    if (t.ended) return;
  }
}

void PropTimerTick(Table& t) {
  PropState& s = t.props;
  t.timers.prop->SetEnabled(false);
  if (s.prizeAnimating) {
    ++t.activity;
    PrizeCountUpTick(t);  // restarts the timer itself while counting
    return;
  }
  if (s.labelShowing && ++s.labelCount >= s.labelTicks) {
    Widget& label = t.window.w(kPropLabel);
    label.caption.clear();
    label.visible = false;
    s.labelCount = 0;
    s.labelShowing = false;
    ++t.activity;
  }
  // Between labels the timer keeps ticking without effect.
  t.timers.prop->SetEnabled(true);
}

void PropPumpTick(Table& t) {
  if (!t.props.propPumpOn) return;
  PropOutputPump(t);
  if (t.ended || !t.props.propPumpOn) return;
  PropSettlementStep(t);
  if (t.ended || !t.props.propPumpOn) return;
  TreasureCountdownTick(t);
}

}  // namespace vorlan
