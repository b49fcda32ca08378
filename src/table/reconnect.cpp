#include "table/handlers.h"

namespace vorlan {

// The reconnect reply belongs to the reconnect dialog, which does not exist
// yet; the frame changes nothing.
void OnReconnectReply(Table&, const Frame&) {}

}  // namespace vorlan
