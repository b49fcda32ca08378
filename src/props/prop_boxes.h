// The treasure boxes' data from the plug-in and the settlement that waits
// for its prizes.
#pragma once

#include <vector>

#include "app/table.h"
#include "props/vorlan_props_abi.h"

namespace vorlan {

inline constexpr int kBoxCount = 25;  // five groups of five
inline constexpr int kMaxBoxImages = 2 * kBoxCount - 1;

// Copies `GetBaoInfo`'s nine outputs into `out`; false when any is missing,
// of the wrong kind or size, or out of range.
bool ReadBoxGeometry(const std::vector<vp_value>& args, BoxGeometry& out);

// The sixth hand result while the plug-in is ready: the settlement waits
// for the plug-in's prizes.
void BeginPropSettlement(Table& t, const Frame& f);
// One pump tick of that wait.
void PropSettlementStep(Table& t);
// A new hand: the boxes and the prize panel go.
void ResetPropDisplay(Table& t);

// Settles the hand from the result frame kept for the prizes, then tells the
// plug-in the score board is up.
void ShowKeptSettlement(Table& t);

}  // namespace vorlan
