/*
 * Keeps the score window of each settled hand in an INI file in the platform's state folder, one
 * section per hand number, and fills the window back from it. WriteHandRecord stores the names and
 * portrait numbers held in t.settlement, the items of twelve score lists and the colours of the
 * first kSeats lists; ReadHandRecord puts the same keys back into the widgets. Both build their
 * keys through the shared helpers, so a change to a key format must still suit files already
 * written. Without a state folder nothing is read, written or removed.
 */
#include "settlement/hand_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "settlement/settlement.h"
#include "settlement/settlement_windows.h"
#include "transport/ini_file.h"
#include "ui/model/widget_names.h"

namespace vorlan {
namespace {

constexpr int kScoreLists = 12;

// A number as the file holds it; `fallback` for anything else.
long ParseNumber(const std::string& text, long fallback) {
  if (text.empty()) return fallback;
  char* end = nullptr;
  // strtol skips leading blanks, so " 7" gives 7, but "7x" leaves end on 'x' and gives the
  // fallback.
  long v = std::strtol(text.c_str(), &end, 10);
  return (end && *end == '\0') ? v : fallback;
}

void ShowPortrait(Table& t, Form& score, int i, const std::string& face) {
  if (face.empty()) return;
  // A face that is not a whole number parses to -1 and leaves the portrait as it is.
  const long number = ParseNumber(face, -1);
  // The portrait table has twenty entries; other numbers leave the picture.
  if (number < 0 || number >= static_cast<long>(t.ui.pictures.portraits.size())) return;
  LoadResourcePicture(t, score.w(kPortrait, i), t.ui.pictures.portraits[number]);
}

}  // namespace

std::string HandRecordPath(const Table& t) { return t.platform.stateDir + "/info.qb"; }

void RemoveHandRecordFile(Table& t) {
  // When the file is missing, std::remove fails, and that failure is ignored.
  if (!t.platform.stateDir.empty()) std::remove(HandRecordPath(t).c_str());
}

// For example, HandSection(3) is "juNum:3", LineKey(2, 5) is "count( 2 )( 5 )" and ColourKey(1) is
// "count( 1 ) ForeColor", so a colour key reuses the count prefix of the list with the same
// number.
std::string HandSection(int hand) { return "juNum:" + std::to_string(hand); }
std::string NameKey(int position) { return "name( " + std::to_string(position) + " )"; }
std::string PortraitKey(int position) { return "PicIndex( " + std::to_string(position) + " )"; }
std::string CountKey(int list) { return "count( " + std::to_string(list) + " )"; }
std::string LineKey(int list, int line) { return CountKey(list) + "( " + std::to_string(line) + " )"; }
std::string ColourKey(int position) { return CountKey(position) + " ForeColor"; }

void WriteHandRecord(Table& t, int hand) {
  // Without a state folder there is no file to keep.
  if (t.platform.stateDir.empty()) return;
  IniFile ini;
  ini.path = HandRecordPath(t);
  const std::string section = HandSection(hand);
  Form& score = ScoreWindow(t);
  for (int i = 0; i < kSeats; ++i) {
    ini.WriteIniKey(section, NameKey(i), t.settlement.scoreNames[i]);
    ini.WriteIniKey(section, PortraitKey(i), t.settlement.scoreFaces[i]);
  }
  for (int j = 0; j < kScoreLists; ++j) {
    const std::vector<std::string>& items = score.w(kScoreColumns, j).items;
    // Lines past kRecordLinesPerList are not stored. The count is written first and bounds what
    // ReadHandRecord fetches, so lines left over from an earlier, longer write are never read.
    const std::size_t count = std::min(items.size(), kRecordLinesPerList);
    ini.WriteIniKey(section, CountKey(j), std::to_string(count));
    for (std::size_t k = 0; k < count; ++k) {
      ini.WriteIniKey(section, LineKey(j, static_cast<int>(k)), items[k]);
    }
  }
  for (int i = 0; i < kSeats; ++i) {
    ini.WriteIniKey(section, ColourKey(i),
                    std::to_string(ColourValue(score.w(kScoreColumns, i).color)));
  }
}

void ReadHandRecord(Table& t, int hand) {
  // Hand 0 means no hand has been written yet.
  if (hand == 0 || t.platform.stateDir.empty()) return;
  IniFile ini;
  ini.path = HandRecordPath(t);
  const std::string section = HandSection(hand);
  Form& score = ScoreWindow(t);
  for (int i = 0; i < kSeats; ++i) {
    score.w(kScoreName, i).caption = ini.GetIniKey(section, NameKey(i));
    ShowPortrait(t, score, i, ini.GetIniKey(section, PortraitKey(i)));
  }
  for (int j = 0; j < kScoreLists; ++j) {
    const std::string count = ini.GetIniKey(section, CountKey(j));
    // An absent count ends the read, so this list, the later ones and every colour keep what the
    // window already showed.
    if (count.empty()) return;
    // A count that is no number reads as none; a list never grows past
    // what a record holds.
    const long c = std::clamp(ParseNumber(count, 0), 0L, static_cast<long>(kRecordLinesPerList));
    std::vector<std::string>& items = score.w(kScoreColumns, j).items;
    // Resizing drops lines past the count or pads with single spaces, and an empty or absent line
    // is also shown as one space.
    items.resize(static_cast<std::size_t>(c), " ");
    for (long k = 0; k < c; ++k) {
      std::string line = ini.GetIniKey(section, LineKey(j, static_cast<int>(k)));
      items[static_cast<std::size_t>(k)] = line.empty() ? " " : line;
    }
  }
  for (int i = 0; i < kSeats; ++i) {
    // An absent or non-numeric colour parses to -1 and leaves the list's colour unchanged.
    const long v = ParseNumber(ini.GetIniKey(section, ColourKey(i)), -1);
    if (v >= 0) score.w(kScoreColumns, i).color = ColourFromValue(static_cast<uint32_t>(v));
  }
}

}  // namespace vorlan
