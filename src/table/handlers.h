// The handlers of received frames, one per message type or group.
#pragma once

#include "app/table.h"

namespace vorlan {

void OnLoginReply(Table& t, const Frame& f);
void OnTableStatus(Table& t, const Frame& f);
void StartSeatAnimation(Table& t);
void StopSeatPanel(Table& t);

void OnDeal(Table& t, const Frame& f);
void OnPlayReport(Table& t, const Frame& f);
void OnHandResult(Table& t, const Frame& f);
void OnChat(Table& t, const Frame& f);
void OnUserInfo(Table& t, const Frame& f);
void OnUserLeft(Table& t, const Frame& f);
void OnReadyReport(Table& t, const Frame& f);
void OnPlayersRemoved(Table& t, const Frame& f);
void OnGoldChange(Table& t, const Frame& f);
void OnSessionEnded(Table& t, const Frame& f);
void OnReconnectReply(Table& t, const Frame& f);
// Hands a frame to the prop plug-in when one is loaded.
void ForwardToProps(Table& t, const Frame& f);

}  // namespace vorlan

namespace vorlan {
// The common end of a session by the server: empties the other seats, closes
// the connection and shows the removal dialog.
void EndSessionByServer(Table& t);
}  // namespace vorlan
