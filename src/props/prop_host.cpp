#include "props/prop_host.h"

#include "table/handlers.h"

namespace vorlan {

// No prop plug-in is ever loaded yet, so nothing is forwarded.
void ForwardToProps(Table&, const Frame&) {}

void PropConnectionState(Table&, bool) {}

void ClosePropPlugin(Table&, bool) {}

void TellPropsRecState(Table&, int, bool) {}

void TellPropsBankState(Table&, int) {}

}  // namespace vorlan
