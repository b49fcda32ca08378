/*
 * Hosts the prop plug-in for the table. It loads and initialises the plug-in once the login reply
 * is in, registers players, forwards frames and events, and closes it, all through CallProp.
 * propState drives this: not tried, off, ready, or ready with treasure boxes; every forwarding
 * function returns early unless PropsReady. An unknown method sets refused, which keeps props off
 * for the run. Other failures fall back to not tried, so the next user information loads the
 * plug-in anew. Whenever the display is taken down, a settlement held for prizes is settled
 * without them.
 */
#include "props/prop_host.h"

#include <cstdio>
#include <cstdlib>

#include "props/prop_boxes.h"
#include "props/prop_object.h"
#include "props/treasure_boxes.h"
#include "protocol/messages.h"
#include "settlement/settlement.h"
#include "table/handlers.h"
#include "ui/model/widget_names.h"

namespace vorlan {
namespace {

// The table window has no native handle here; the plug-in gets a constant.
constexpr int32_t kTableWindowHandle = 1;

// A settlement held for the plug-in's prizes is shown without them.
void SettleWithoutPrizes(Table& t, bool wasPending) {
  if (wasPending) SettleHand(t, t.props.keptResultFrame);
}

// Takes down what the plug-in showed and stops its timing. Returns whether
// a settlement was waiting for the plug-in.
bool TakeDownDisplay(Table& t) {
  PropState& s = t.props;
  // Read before the reset below, so the caller can still settle a held hand.
  const bool wasPending = s.propScorePending;
  s.propPumpOn = false;
  if (t.timers.prop) t.timers.prop->SetEnabled(false);
  s.treasureCountdownOn = false;
  s.prizeAnimating = false;
  s.propScorePending = false;
  s.propScoresArrived = false;
  s.labelShowing = false;
  s.labelCount = 0;
  s.boxChosen = false;
  s.chosenBox.fill(-1);
  s.animStep = 0;
  // extraBoxImages only grows, so this loop reaches every image ever created; image 0 is hidden
  // separately below.
  for (int i = 1; i <= s.extraBoxImages; ++i) {
    Widget& box = t.window.w(kPropButton, i);
    box.visible = box.enabled = false;
  }
  Widget& first = t.window.w(kPropButton, 0);
  first.visible = first.enabled = false;
  Widget& label = t.window.w(kPropLabel);
  label.caption.clear();
  label.visible = false;
  return wasPending;
}

// A plug-in that does not know a method of the list is not one we can host.
void TurnPropsOff(Table& t) {
  const bool wasPending = TakeDownDisplay(t);
  t.props.propState = kPropStateOff;
  // refused stops both LoadPropPlugin and ClosePropPlugin from setting the state back to not
  // tried.
  t.props.refused = true;
  SettleWithoutPrizes(t, wasPending);
}

bool Initdll(Table& t) {
  // TextArg points into these locals, so they must live until the call returns.
  std::string account = t.link.args.accountName;
  std::string key = t.link.args.sessionKey;
  const std::string dll = "DLL", vrl = "vrl";
  std::vector<vp_value> args = {TextArg(account, true), TextArg(key, true), TextArg(dll),
                                IntArg(VP_INT32, kTableWindowHandle), TextArg(vrl),
                                EmptyArg(VP_OBJECT)};
  // Seven omitted arguments fill the slots between the object and the two trailing numbers, 15
  // arguments in all.
  for (int i = 0; i < 7; ++i) args.push_back(Omitted());
  // The value is 1 at unscaled size and 2 at any other scale.
  args.push_back(IntArg(VP_INT16, t.ui.scaleX == 1 ? 1 : 2, true));
  args.push_back(IntArg(VP_INT16, t.link.args.propArgument, true));
  vp_value result{};
  if (CallProp(t, "Initdll", args, &result) != VP_OK) return false;
  return AsInt(result).value_or(0) != 0;
}

bool GetBaoInfo(Table& t) {
  std::vector<vp_value> args = {EmptyArg(VP_ARRAY_INT32), EmptyArg(VP_ARRAY_INT32),
                                EmptyArg(VP_ARRAY_INT32), EmptyArg(VP_ARRAY_INT32),
                                EmptyArg(VP_ARRAY_INT16), EmptyArg(VP_PICTURE),
                                EmptyArg(VP_ARRAY_INT32), EmptyArg(VP_PICTURE),
                                EmptyArg(VP_ARRAY_INT32)};
  vp_value result{};
  if (CallProp(t, "GetBaoInfo", args, &result) != VP_OK) return false;
  // This says whether boxes are offered, but it counts only if the geometry also reads.
  const bool boxes = AsInt(result).value_or(0) != 0;
  // Treasure boxes need every value; a plug-in whose geometry does not hold
  // up offers props only.
  const int oldClosed = t.props.boxes.closedPicture, oldOpened = t.props.boxes.openedPicture;
  if (!ReadBoxGeometry(args, t.props.boxes)) return false;
  BoxGeometry& g = t.props.boxes;
  g.closedPicture = t.ui.supplied.Supply(std::move(g.closedBox), oldClosed);
  g.openedPicture = t.ui.supplied.Supply(std::move(g.openedBox), oldOpened);
  g.closedBox.clear();
  g.openedBox.clear();
  return boxes;
}

void CreateBoxImages(Table& t) {
  // After ReadBoxGeometry, boxPositions holds 2 × kBoxCount = 50 values, so wanted is 49, equal to
  // kMaxBoxImages. With no geometry, wanted is -1 and no image is touched.
  const int wanted = static_cast<int>(t.props.boxes.boxPositions.size()) - 1;
  for (int i = 1; i <= std::min(wanted, kMaxBoxImages); ++i) {
    Widget& box = t.window.w(kPropButton, i);
    box.visible = box.enabled = false;
  }
  // The count never shrinks, so after a reload with fewer positions the older images are still
  // hidden by TakeDownDisplay.
  t.props.extraBoxImages = std::max(t.props.extraBoxImages, std::min(wanted, kMaxBoxImages));
}

}  // namespace

PropState::PropState() = default;
PropState::~PropState() = default;
PropState::PropState(PropState&&) noexcept = default;
PropState& PropState::operator=(PropState&&) noexcept = default;

bool PropsReady(const Table& t) { return t.props.propState > 0 && t.props.propPlugin; }

int32_t CallProp(Table& t, const char* method, std::vector<vp_value>& args, vp_value* result) {
  if (!t.props.propPlugin) return VP_FAILED;
  const int32_t status = t.props.propPlugin->Call(method, args, result);
  // The status still goes back to the caller, which then checks refused.
  if (status == VP_UNKNOWN_METHOD) TurnPropsOff(t);
  return status;
}

void LoadPropPlugin(Table& t) {
  PropState& s = t.props;
  t.window.w(kPropBank).visible = true;
  t.window.w(kPropBank).tooltip = "单击打开您的道具仓库";
  t.window.BringToFront(kPropBank);
  if (!t.window.find(kPropLabel)) {
    Widget& label = t.window.w(kPropLabel);
    label.kind = WidgetKind::Label;
    label.visible = false;
    label.fontSize = 15;
  }
  s.boxes = BoxGeometry{};
  // The login (or reconnect) reply has been accepted.
  const bool loggedIn = t.link.reconnectAllowed;
  if (!s.propPlugin) {
    // No object is created before login; a later call made after login creates it.
    if (!loggedIn) return;
    ComponentHost* host = t.platform.components;
    if (!host || !host->Available()) {
      s.propState = kPropStateOff;
      return;
    }
    std::string error;
    std::optional<ComponentEntryPoints> entry = host->Load(&error);
    if (!entry) {
      std::fprintf(stderr, "vorlan: prop plug-in refused: %s\n", error.c_str());
      s.propState = kPropStateOff;
      return;
    }
    s.propPlugin = PropObject::Create(*entry);
    if (!s.propPlugin) {
      s.propState = kPropStateOff;
      return;
    }
  }
  if (!loggedIn) return;
  // The state stays off during initialisation, so a refusal inside Initdll or GetBaoInfo leaves it
  // off.
  s.propState = kPropStateOff;
  if (!Initdll(t)) {
    if (s.refused) return;
    // Tried again on the next user information, with a new object.
    s.propPumpOn = false;
    s.propState = kPropStateNotTried;
    s.propPlugin.reset();
    return;
  }
  const bool boxes = GetBaoInfo(t);
  if (s.refused) return;
  // A false from GetBaoInfo still means a working plug-in, only without boxes.
  s.propState = boxes ? kPropStateBoxes : kPropStateReady;
  Widget& first = t.window.w(kPropButton, 0);
  first.visible = first.enabled = false;
  CreateBoxImages(t);
  s.propPumpOn = true;
}

void PropsOnUserInfo(Table& t, bool propsOff, int p) {
  PropState& s = t.props;
  // When props are switched off by the message or the switch, a ready plug-in is closed first, and
  // the state ends off whatever the close set.
  if (propsOff || t.link.args.propSwitch != 1) {
    if (PropsReady(t)) ClosePropPlugin(t, 0);
    s.propState = kPropStateOff;
    return;
  }
  if (s.propState == kPropStateNotTried) LoadPropPlugin(t);
  const PlayerInfo& info = t.table.players[p];
  // Only players with gold are registered.
  if (info.gold <= 0 || !PropsReady(t)) return;
  // These are copied into locals because TextArg keeps pointers into its strings for the call.
  std::string nickname = info.nickname, name = t.table.seats[p].name, title = info.title,
              face = info.faceName;
  std::vector<vp_value> args = {TextArg(nickname, true),
                                TextArg(name, true),
                                IntArg(VP_UINT8, t.table.seats[p].seatBit, true),
                                IntArg(VP_INT16, p, true),
                                BoolArg(info.credit != 0),
                                IntArg(VP_UINT8, info.sex, true),
                                TextArg(title, true),
                                TextArg(face, true)};
  vp_value result{};
  const int32_t status = CallProp(t, "SetUserinfo", args, &result);
  if (status == VP_OK && AsInt(result).value_or(0) != 0) return;
  if (s.refused) return;
  ClosePropPlugin(t, 0);
  // For our own position 0, the close leaves the state at not tried, so the plug-in can be loaded
  // again; a failure for any other position keeps it off.
  if (p != 0) s.propState = kPropStateOff;
}

void PropClearUser(Table& t, int p) {
  // Position 0, our own, is never cleared.
  if (!PropsReady(t) || p < 1 || p >= kSeats) return;
  std::vector<vp_value> args = {IntArg(VP_INT16, p)};
  CallProp(t, "ClearUser", args);
}

void ForwardToProps(Table& t, const Frame& f) {
  if (!PropsReady(t)) return;
  if (IsType(f, MsgType::PropScore)) t.props.propScoresArrived = true;
  // The plug-in may write into its copy; the received frame stays as it was.
  Frame copy = f;
  std::vector<vp_value> args = {BytesArg(copy.data(), copy.size(), true)};
  CallProp(t, "Rec_MSG", args);
}

void ClosePropPlugin(Table& t, int16_t how) {
  if (!PropsReady(t)) return;
  std::vector<vp_value> args = {IntArg(VP_INT16, how, true)};
  // If `InitExit` itself is unknown, TurnPropsOff has already taken the display down and settled,
  // so the take-down below finds nothing pending.
  CallProp(t, "InitExit", args);
  const bool wasPending = TakeDownDisplay(t);
  if (!t.props.refused) t.props.propState = kPropStateNotTried;
  SettleWithoutPrizes(t, wasPending);
}

void ReleasePropPlugin(Table& t) { t.props.propPlugin.reset(); }

void RequestPropClose(Table& t) {
  // Stage 1 is a settlement still waiting for scores; a close then waits for PropSettlementShown.
  if (t.props.propSettlementStage == 1) {
    t.props.propCloseDeferred = true;
  } else {
    ClosePropPlugin(t, 0);
  }
}

void PropSettlementShown(Table& t) {
  if (!t.props.propCloseDeferred) {
    // Stage 2 marks the settlement as shown, so a close request from now on closes at once.
    t.props.propSettlementStage = 2;
  } else {
    ClosePropPlugin(t, 0);
  }
}

void ClearPropSettlementMarks(Table& t) {
  t.props.propSettlementStage = 0;
  t.props.propCloseDeferred = false;
}

void PropKeyDown(Table& t, int key) {
  if (!PropsReady(t)) return;
  std::vector<vp_value> args = {IntArg(VP_INT16, key, true)};
  CallProp(t, "SetKeyDown", args);
}

void PropBankState(Table& t, int16_t state) {
  if (!PropsReady(t)) return;
  std::vector<vp_value> args = {IntArg(VP_INT16, state)};
  CallProp(t, "setbankstate", args);
}

void PropFixBuffPos(Table& t) {
  if (!PropsReady(t)) return;
  std::vector<vp_value> args;
  CallProp(t, "FixBuffPos", args);
}

void PropConnectionState(Table& t, bool up) {
  if (!PropsReady(t)) return;
  std::vector<vp_value> args = {IntArg(VP_INT16, 3), BoolArg(up)};
  CallProp(t, "rec_state", args);
}

void PropSoundState(Table& t, bool on) {
  if (!PropsReady(t)) return;
  std::vector<vp_value> args = {IntArg(VP_INT16, 1), BoolArg(on, true)};
  CallProp(t, "rec_state", args);
}

void RegisterPropInput(Table& t) {
  t.input.OnKey(kTableWindow, [](Table& t, const KeyEvent& k) {
    // kKeyF1 through kKeyF1 + 5 are F1 to F6; the key code itself is forwarded.
    if (k.key >= kKeyF1 && k.key <= kKeyF1 + 5) PropKeyDown(t, k.key);
  });
  t.input.OnMouse(kTableWindow, kPropButton, [](Table& t, int index, const MouseEvent& e) {
    // Only a left press counts; `index` is the box image's index, 0 for the first.
    if (e.kind == MouseEvent::Kind::Press && e.button == MouseButton::Left) BoxClicked(t, index);
  });
}

void PropStoreBeforeLeaving(Table& t) {
  if (!PropsReady(t)) return;
  std::vector<vp_value> args = {BoolArg(false)};
  CallProp(t, "UpdataMyProp", args);
  // Waits up to 250 ms while pumping, and stops early if the table has ended.
  t.platform.loop.WaitPumping(250, [&t] { return t.ended; });
}

}  // namespace vorlan
