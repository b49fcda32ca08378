// The hand record file: one INI section per hand of this stay at the table.
#pragma once

#include <string>

#include "app/table.h"

namespace vorlan {

std::string HandRecordPath(const Table& t);
void RemoveHandRecordFile(Table& t);

}  // namespace vorlan
