// The table's calls into the prop plug-in host. No plug-in is ever loaded
// yet, so each call finds none and does nothing.
#pragma once

#include "app/table.h"

namespace vorlan {

// Tells a loaded plug-in whether the game connection is up (`rec_state` 3).
void PropConnectionState(Table& t, bool up);
// Closes a loaded plug-in; `programClosing` when the whole program ends.
void ClosePropPlugin(Table& t, bool programClosing);
// `rec_state`: a table setting of kind `kind` now has `value` (kind 1 is the
// alert switch).
void TellPropsRecState(Table& t, int kind, bool value);
// `setbankstate`: the bank panel's state (2 when another window opened).
void TellPropsBankState(Table& t, int state);

}  // namespace vorlan
