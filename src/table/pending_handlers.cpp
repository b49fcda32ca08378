// Handlers whose displays come with the table-on-screen, hand and settlement
// work. Until then these frames change nothing but the session token.
#include "table/handlers.h"

namespace vorlan {

void OnDeal(Table&, const Frame&) {}
void OnPlayReport(Table&, const Frame&) {}
void OnHandResult(Table&, const Frame&) {}
void OnChat(Table&, const Frame&) {}
void OnUserInfo(Table&, const Frame&) {}
void OnUserLeft(Table&, const Frame&) {}
void OnReadyReport(Table&, const Frame&) {}
void OnPlayersRemoved(Table&, const Frame&) {}
void OnGoldChange(Table&, const Frame&) {}
void OnSessionEnded(Table&, const Frame&) {}
void OnReconnectReply(Table&, const Frame&) {}

}  // namespace vorlan
