// Playing and passing: the raised cards checked, sent as one play message,
// laid out in front of the user and the gap in the hand closed; the pass;
// the action buttons `Operation` (0 play, 1 hint, 2 pass) and the
// illegal-play notice `ChuPai`.
#pragma once

#include <span>

#include "app/table.h"
#include "ui/input.h"

namespace vorlan {

// The play message for `selection`, a legal group of `groupSize` whose
// lowest rank is `playKey`. The selection is put into the order the cards go
// out in, with what each wild card stands for filled in.
Frame BuildPlayMessage(uint8_t ownSeatBit, std::span<HandSlot> selection, int32_t groupSize,
                       int16_t playKey);

// The play action over the raised cards.
void PlaySelection(Table& t);
// The pass action.
void PassTurn(Table& t);
// The hint button: all cards lowered, then one proposal raised (or a pass).
void HintPress(Table& t);
// A click on action button i.
void ActionButtonClick(Table& t, int i);

void ShowIllegalNotice(Table& t);
void HideIllegalNotice(Table& t);

// Hides and disables the three action buttons.
void HideActionButtons(Table& t);
// Shows, enables and raises them; the pass button stays hidden when leading.
void ShowActionButtons(Table& t, bool leading);

// Wires the hand pictures, the action buttons and the notice to the mouse.
void RegisterPlayInput(Table& t);

}  // namespace vorlan
