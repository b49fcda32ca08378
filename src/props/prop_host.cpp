#include "table/handlers.h"

namespace vorlan {

// No prop plug-in is ever loaded yet, so nothing is forwarded.
void ForwardToProps(Table&, const Frame&) {}

}  // namespace vorlan
