// The windows of the settlement and of leaving: the score window `Score`,
// the hero window `Hero`, the player information window `Information`, the
// leave dialog `frmExit` and the removal dialog `frmOtherExit`.
#pragma once

#include "app/table.h"

namespace vorlan {

// --- Score board and hero list ---

// The windows, laid out on first use.
Form& ScoreWindow(Table& t);
Form& HeroWindow(Table& t);
// Main button 5: hides the score window, or refills it with the last hand's
// record and shows it centred over the table.
void ToggleScoreWindow(Table& t);
// Main button 6: hides or shows the hero window, centred over the table.
void ToggleHeroWindow(Table& t);
// Puts the current players' names and portraits into the score window.
void ShowScoreHeader(Table& t);
// User information arrived for position `p`: its name and portrait go to
// the score and hero windows.
void NoteScoreHeader(Table& t, int p);
// The hand a line of the hero window stands for (list 0..5 `Grade`(list),
// 6 `Num`); 0 when the line stands for none.
int HandOfHeroLine(const Table& t, int list, int line);
// Double-click on a hero line: the score window shows that hand.
void OpenHeroLine(Table& t, int list, int line);
// Empties the hero lists and totals (a new stay at the table).
void ClearHeroList(Table& t);
// Scrolls every hero list so that its last line is visible.
void ScrollHeroLists(Table& t);

// --- Player information ---

// Hover over a player's portrait or labels at position `p`.
void ShowPlayerInfo(Table& t, int p);
// The pointer is over the table surface or its bars: the information window
// hides and the bank button shows its normal picture.
void OnTableSurfaceHover(Table& t);

// --- Leaving ---

enum class LeaveTrigger { EscapeKey, ExitButton };
// Shows the leave dialog with the warning that fits, or hides it.
void ShowLeaveDialog(Table& t, LeaveTrigger trigger);
// The buttons of the two dialogs.
void LeaveDialogLeave(Table& t);
void LeaveDialogStay(Table& t);
void RemovalDialogOk(Table& t);
void RemovalDialogCancel(Table& t);
// Lays out the removal dialog (its text is set by whoever opens it).
void PrepareRemovalDialog(Table& t);

// Registers the mouse and key handlers of everything above.
void RegisterSettlementInput(Table& t);

}  // namespace vorlan
