/*
 * Reads the plug-in's treasure-box geometry and runs the hand settlement that waits for the
 * plug-in's prizes. BeginPropSettlement keeps the result frame and marks scores pending. On each
 * pump tick, PropSettlementStep polls `GetScoreInfo`; once that reply is complete it copies the
 * prizes into the settlement and prop state, then either starts a treasure round or settles from
 * the kept frame through ShowKeptSettlement. The hand is settled without prizes when the plug-in
 * is not ready, when its scores frame has not arrived, or when it stays incomplete too long.
 * ResetPropDisplay clears the box images, the panel and every prize array for a new hand.
 */
#include "props/prop_boxes.h"

#include "props/prop_host.h"
#include "props/prop_object.h"
#include "props/treasure_boxes.h"
#include "settlement/settlement.h"
#include "ui/model/widget_names.h"

namespace vorlan {
namespace {

// A plug-in that never completes its scores holds the settlement up for at
// most this many pump ticks (10 s); then the hand is settled without prizes.
constexpr int kMaxScoreWaitTicks = 200;

// Anything outside this is no position on a table window.
constexpr int32_t kMaxCoordinate = 4096;

// True when each of the first `count` values lies in low..kMaxCoordinate. A shorter vector fails,
// and values beyond `count` are not looked at. With low = -4096, a value of -4097 or 5000 fails.
bool InRange(const std::vector<int32_t>& v, std::size_t count, int32_t low) {
  if (v.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (v[i] < low || v[i] > kMaxCoordinate) return false;
  }
  return true;
}

template <std::size_t N>
bool CopyInto(const std::optional<std::vector<int32_t>>& v, std::array<int32_t, N>& out,
              int32_t low) {
  // A missing array, or one that fails InRange, leaves `out` untouched. Only the first N values
  // are copied, so a longer array still passes.
  if (!v || !InRange(*v, N, low)) return false;
  std::copy_n(v->begin(), N, out.begin());
  return true;
}

// `GetScoreInfo`'s arrays, checked: six settlement texts, six gold amounts,
// a name and an item list per position.
void TakePrizes(Table& t, const std::vector<vp_value>& args) {
  auto texts = AsTextArray(args[0]);
  auto gold = AsDoubleArray(args[1]);
  // Names at 0..5, item lists at 6..11.
  auto names = AsTextArray(args[2]);
  // Names and items share one array, so both are taken only when it holds all 2 × kSeats entries;
  // otherwise every name and item is empty.
  const bool haveNames = names && names->size() >= 2 * kSeats;
  for (int p = 0; p < kSeats; ++p) {
    t.settlement.prizeTexts[p] =
        texts && texts->size() >= kSeats ? (*texts)[p] : std::string();
    // A missing or short gold array gives 0. The check below also turns a negative amount, NaN
    // (for which both comparisons are false) and anything from 1e12 up into 0.
    const double g = gold && gold->size() >= kSeats ? (*gold)[p] : 0;
    // A prize is a whole, finite, sane amount of gold or none.
    t.settlement.prizeGold[p] = (g > 0 && g < 1e12) ? g : 0;
    t.props.prizeGold[p] = t.settlement.prizeGold[p];
    t.props.prizeNames[p] = haveNames ? (*names)[p] : std::string();
    t.props.prizeItems[p] = haveNames ? (*names)[p + kSeats] : std::string();
  }
}

}  // namespace

void ShowKeptSettlement(Table& t) {
  SettleHand(t, t.props.keptResultFrame);
  if (!PropsReady(t)) return;
  // The plug-in gets false here; ResetPropDisplay passes true for a new hand.
  std::vector<vp_value> args = {BoolArg(false)};
  CallProp(t, "initshownext", args);
}

bool ReadBoxGeometry(const std::vector<vp_value>& args, BoxGeometry& out) {
  if (args.size() != 9) return false;
  BoxGeometry g;
  auto positions = AsInt32Array(args[0]);
  // At least 2 × kBoxCount values must be in range. The resize below trims any extras, so
  // boxPositions always ends with exactly that many.
  if (!positions || !InRange(*positions, 2 * kBoxCount, -kMaxCoordinate)) return false;
  g.boxPositions = *positions;
  g.boxPositions.resize(std::min<std::size_t>(g.boxPositions.size(), 2 * kBoxCount));
  if (!CopyInto(AsInt32Array(args[1]), g.centre, -kMaxCoordinate)) return false;
  if (!CopyInto(AsInt32Array(args[2]), g.prizeTargets, -kMaxCoordinate)) return false;
  if (!CopyInto(AsInt32Array(args[3]), g.labelAnchor, -kMaxCoordinate)) return false;
  auto timing = AsInt16Array(args[4]);
  if (!timing || timing->size() < 2 || (*timing)[0] < 1 || (*timing)[1] < 1) return false;
  g.animationInterval = (*timing)[0];
  g.animationSteps = (*timing)[1];
  auto closed = AsBytes(args[5], VP_PICTURE);
  auto opened = AsBytes(args[7], VP_PICTURE);
  if (!closed || closed->empty() || !opened || opened->empty()) return false;
  g.closedBox = std::move(*closed);
  g.openedBox = std::move(*opened);
  // Sizes have a lower bound of 1, so a zero or negative width or height fails.
  if (!CopyInto(AsInt32Array(args[6]), g.boxSize, 1)) return false;
  if (!CopyInto(AsInt32Array(args[8]), g.prizeSize, 1)) return false;
  // `g` is filled on its own and moved out only at the end, so a failure at any step leaves `out`
  // as it was.
  out = std::move(g);
  return true;
}

void BeginPropSettlement(Table& t, const Frame& f) {
  PropState& s = t.props;
  s.propScorePending = true;
  s.scoreWaitTicks = 0;
  // Stage 1 makes RequestPropClose put off a close until the settlement has been shown.
  s.propSettlementStage = 1;
  t.settlement.prizeTexts.fill({});
  t.settlement.prizeGold.fill(0);
  std::vector<vp_value> none;
  CallProp(t, "InitShowEnd", none);
  // ShowKeptSettlement settles from this frame once the prizes are in or have been given up.
  s.keptResultFrame = f;
}

void PropSettlementStep(Table& t) {
  PropState& s = t.props;
  if (!s.propScorePending) return;
  ++t.activity;
  // ForwardToProps sets propScoresArrived when the scores frame is forwarded. If that has not
  // happened yet, or the plug-in is not ready, the hand settles at once with no prizes.
  if (!PropsReady(t) || !s.propScoresArrived) {
    s.propScorePending = false;
    ShowKeptSettlement(t);
    return;
  }
  std::vector<vp_value> args = {EmptyArg(VP_ARRAY_TEXT), EmptyArg(VP_ARRAY_DOUBLE),
                                EmptyArg(VP_ARRAY_TEXT)};
  vp_value result{};
  const int32_t status = CallProp(t, "GetScoreInfo", args, &result);
  const bool complete = status == VP_OK && AsInt(result).value_or(0) == 1;
  if (!complete) {
    // The wait goes on only while the plug-in stays ready. The first incomplete reply makes the
    // count 1, so the 200th incomplete reply ends the wait and the hand is settled without prizes.
    if (PropsReady(t) && ++s.scoreWaitTicks < kMaxScoreWaitTicks) return;
    s.propScorePending = false;
    ShowKeptSettlement(t);
    return;
  }
  TakePrizes(t, args);
  s.propScoresArrived = false;
  s.propScorePending = false;
  s.boxChosen = false;
  // When boxes are offered, the treasure round follows and the kept frame keeps waiting; otherwise
  // the settlement is shown now with the prizes just taken.
  if (s.propState == kPropStateBoxes) {
    StartTreasureRound(t);
  } else {
    ShowKeptSettlement(t);
  }
}

void ResetPropDisplay(Table& t) {
  if (!PropsReady(t)) return;
  // Index 0 is the first box image and 1..extraBoxImages are the extra ones, so the loop includes
  // extraBoxImages.
  for (int i = 0; i <= t.props.extraBoxImages; ++i) {
    Widget& box = t.window.w(kPropButton, i);
    box.visible = box.enabled = false;
  }
  Widget& panel = t.window.w(kPropLabel);
  if (panel.visible) {
    panel.caption.clear();
    panel.visible = false;
  }
  std::vector<vp_value> args = {BoolArg(true)};
  CallProp(t, "initshownext", args);
  t.settlement.prizeTexts.fill({});
  t.settlement.prizeGold.fill(0);
  t.props.prizeGold.fill(0);
  t.props.prizeNames.fill({});
  t.props.prizeItems.fill({});
}

}  // namespace vorlan
