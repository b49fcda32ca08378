// Applies one received frame: keeps the session token and routes the frame
// to the handler of its type.
#pragma once

#include "app/table.h"

namespace vorlan {

void DispatchFrame(Table& t, const Frame& f);

}  // namespace vorlan
