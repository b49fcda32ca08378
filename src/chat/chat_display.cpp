#include "table/handlers.h"

namespace vorlan {

// Chat lines are shown once the chat display exists; until then a chat
// frame changes nothing.
void OnChat(Table&, const Frame&) {}

}  // namespace vorlan
