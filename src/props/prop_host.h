// The table's calls into the prop plug-in. No plug-in is loaded yet, so
// these have nobody to tell.
#pragma once

namespace vorlan {

struct Table;

// `rec_state`: a table setting of kind `kind` now has `value` (kind 1 is the
// alert switch).
void TellPropsRecState(Table& t, int kind, bool value);
// `setbankstate`: the bank panel's state (2 when another window opened).
void TellPropsBankState(Table& t, int state);

}  // namespace vorlan
