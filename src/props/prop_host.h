// The prop plug-in host: loading and closing the plug-in, the table's events
// handed to it, and the per-tick work of its outputs. Every entry point does
// nothing unless the plug-in is ready, so the table plays the same without it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/table.h"
#include "props/vorlan_props_abi.h"

namespace vorlan {

// A plug-in is ready when it initialised (`propState` 1 or 2).
bool PropsReady(const Table& t);

// The user-info message's part: the load gate, loading, and registering the
// player at screen position `p` (`SetUserinfo`).
void PropsOnUserInfo(Table& t, bool propsOff, int p);
void LoadPropPlugin(Table& t);
// `ClearUser`: position `p` is empty or about to be filled anew.
void PropClearUser(Table& t, int p);

// `InitExit` with `how` (1 when the table window closes), then everything
// the plug-in showed is taken down. The object stays for a later reload.
void ClosePropPlugin(Table& t, int16_t how);
// The program ends: the object goes too.
void ReleasePropPlugin(Table& t);
// Leaving or the end of the session: closes now, or after a prop settlement
// that is still waiting for its scores.
void RequestPropClose(Table& t);
// The settlement has been shown: the deferred close happens now.
void PropSettlementShown(Table& t);
// A new hand: no close is pending any more.
void ClearPropSettlementMarks(Table& t);

// Events the plug-in is told about.
void PropKeyDown(Table& t, int key);         // `SetKeyDown`
void PropBankState(Table& t, int16_t state);  // `setbankstate`
void PropFixBuffPos(Table& t);               // `FixBuffPos`
void PropConnectionState(Table& t, bool up);  // `rec_state` 3
void PropSoundState(Table& t, bool on);       // `rec_state` 1
// `UpdataMyProp` before leaving, then a quarter second for it to send.
void PropStoreBeforeLeaving(Table& t);

// F1..F6 on the table go to the plug-in.
void RegisterPropInput(Table& t);

// One call by name. An unknown method turns props off for the run.
int32_t CallProp(Table& t, const char* method, std::vector<vp_value>& args,
                 vp_value* result = nullptr);

// The pump tick's share: outputs, the prop settlement, the box countdown.
void PropPumpTick(Table& t);
// `CheckSendBuff` and one `GetSendBuff` per pending output.
void PropOutputPump(Table& t);
// `TimerProp`: the floating label's timing and the prize count-up.
void PropTimerTick(Table& t);

}  // namespace vorlan
