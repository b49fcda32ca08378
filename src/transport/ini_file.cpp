#include "transport/ini_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include "protocol/gbk.h"

namespace vorlan {
namespace {

constexpr std::size_t kMaxValueChars = 1023;

std::string Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Section and key names compare without regard to ASCII case, as on Windows.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string OneLine(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  }
  return out;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IsHeading(const std::string& line, std::string* name) {
  std::string s = Trim(line);
  if (s.size() < 2 || s.front() != '[') return false;
  std::size_t close = s.find(']');
  if (close == std::string::npos) return false;
  if (name) *name = Trim(std::string_view(s).substr(1, close - 1));
  return true;
}

// Splits "key=value"; false for lines without "=".
bool SplitEntry(const std::string& line, std::string* key, std::string* value) {
  std::size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(std::string_view(line).substr(0, eq));
  *value = line.substr(eq + 1);
  return true;
}

// The value as the profile reader returns it: blanks removed at both ends,
// one pair of matching quotes removed, at most 1023 characters.
std::string CleanValue(const std::string& raw) {
  std::string v = Trim(raw);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  std::string out;
  std::size_t chars = 0;
  for (std::string_view ch : SplitChars(v)) {
    if (chars++ == kMaxValueChars) break;
    out += ch;
  }
  out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
  return Trim(out);
}

}  // namespace

void IniFile::WriteIniKey(const std::string& section, const std::string& key,
                          const std::string& value) {
  std::vector<std::string> lines = ReadLines(path);
  // One key is one line: a line break or NUL in a value (text from the
  // network) would start lines of its own, even sections. Section and key
  // names are the program's own.
  const std::string entry = key + "=" + OneLine(value);
  std::string name;
  std::size_t sectionAt = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsHeading(lines[i], &name) && SameName(name, section)) {
      sectionAt = i;
      break;
    }
  }
  if (sectionAt == lines.size()) {
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  } else {
    std::size_t insertAt = sectionAt + 1;
    bool replaced = false;
    for (std::size_t i = sectionAt + 1; i < lines.size() && !IsHeading(lines[i], nullptr); ++i) {
      std::string k, v;
      if (SplitEntry(lines[i], &k, &v)) {
        if (SameName(k, key)) {
          lines[i] = entry;
          replaced = true;
          break;
        }
      }
      if (!Trim(lines[i]).empty()) insertAt = i + 1;
    }
    if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
  }
  // Write the new content beside the file and move it into place, so a
  // failed write never leaves half a file behind.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << "\r\n";
    if (!out) return;
  }
  std::rename(temp.c_str(), path.c_str());
}

std::string IniFile::GetIniKey(const std::string& section, const std::string& key) const {
  std::vector<std::string> lines = ReadLines(path);
  std::string name;
  bool inSection = false;
  for (const std::string& line : lines) {
    if (IsHeading(line, &name)) {
      inSection = SameName(name, section);
      continue;
    }
    std::string k, v;
    if (inSection && SplitEntry(line, &k, &v) && SameName(k, key)) return CleanValue(v);
  }
  return {};
}

}  // namespace vorlan
