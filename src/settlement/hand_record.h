// The hand record file: one INI section per hand of this stay at the table,
// so the score window can show any earlier hand again.
#pragma once

#include <string>

#include "app/table.h"

namespace vorlan {

// Lines one list of a record holds. A settlement writes about a dozen (more
// only with a long list of prizes); a count in the file above it was not
// written by us and reads as this many.
inline constexpr std::size_t kRecordLinesPerList = 64;

std::string HandRecordPath(const Table& t);
void RemoveHandRecordFile(Table& t);

// The keys of a hand's section.
std::string HandSection(int hand);
std::string NameKey(int position);
std::string PortraitKey(int position);
std::string CountKey(int list);
std::string LineKey(int list, int line);
std::string ColourKey(int position);

// Writes the score window's header, lists and colours as hand `hand`.
void WriteHandRecord(Table& t, int hand);
// Fills the score window from hand `hand` of the file; hand 0 does nothing.
void ReadHandRecord(Table& t, int hand);

}  // namespace vorlan
