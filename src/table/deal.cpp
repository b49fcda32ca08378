// The deal and the play reports. Their displays come with the hand on
// screen; until then these frames change nothing but the session token.
#include "table/handlers.h"

namespace vorlan {

void OnDeal(Table&, const Frame&) {}
void OnPlayReport(Table&, const Frame&) {}

}  // namespace vorlan
