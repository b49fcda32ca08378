#include "settlement/hand_record.h"

#include <cstdio>

namespace vorlan {

std::string HandRecordPath(const Table& t) { return t.platform.stateDir + "/info.qb"; }

void RemoveHandRecordFile(Table& t) {
  if (!t.platform.stateDir.empty()) std::remove(HandRecordPath(t).c_str());
}

}  // namespace vorlan
