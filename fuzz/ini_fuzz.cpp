// The INI reader and writer on arbitrary file bytes: every key the file
// holds reads back clean, and a write changes that one key and no other.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "transport/ini_file.h"

namespace {

[[noreturn]] void Broken(const std::string& what) {
  std::fprintf(stderr, "INI invariant broken: %s\n", what.c_str());
  std::abort();
}

std::string Trim(const std::string& s) {
  const char* blanks = " \t\r\n";
  const auto b = s.find_first_not_of(blanks);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct Entry {
  std::string section, key;
};

// The sections and keys a reader of the format finds, in file order.
std::vector<Entry> EntriesOf(const std::string& text) {
  std::vector<Entry> entries;
  std::string section;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(at, end - at));
    at = end + 1;
    if (line.size() >= 2 && line[0] == '[' && line.find(']') != std::string::npos) {
      section = Trim(line.substr(1, line.find(']') - 1));
    } else if (auto eq = line.find('='); eq != std::string::npos) {
      entries.push_back({section, Trim(line.substr(0, eq))});
    }
  }
  return entries;
}

bool Writable(const Entry& e) {
  // What the format itself cannot carry: a key that reads as a heading, a
  // name with a line break or a bracket that ends the heading early.
  auto clean = [](const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; };
  return clean(e.section) && clean(e.key) && e.section.find(']') == std::string::npos &&
         e.key.find('=') == std::string::npos && (e.key.empty() || e.key[0] != '[') && Trim(e.key) == e.key &&
         Trim(e.section) == e.section;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/vorlan-ini-fuzz-" + std::to_string(::getpid()) + ".ini";
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  vorlan::IniFile ini;
  ini.path = path;
  const std::vector<Entry> entries = EntriesOf(text);
  std::vector<std::string> before;
  for (const Entry& e : entries) {
    std::string v = ini.GetIniKey(e.section, e.key);
    if (v != Trim(v)) Broken("a value read with blanks at its ends");
    if (v.find('\0') != std::string::npos) Broken("a value read with a NUL");
    if (v.size() > 1023 * 4) Broken("a value longer than 1023 characters");
    before.push_back(std::move(v));
  }

  // Write a value made of the input's own printable bytes, to one of its keys
  // (or a new one), and read everything back.
  Entry target{"fuzz", "key"};
  if (!entries.empty() && size > 0) target = entries[data[0] % entries.size()];
  if (!Writable(target)) target = {"fuzz", "key"};
  std::string value;
  for (std::size_t i = size / 2; i < size && value.size() < 200; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c >= 0x21 && c <= 0x7e && c != '"' && c != '\'') value += c;
  }
  ini.WriteIniKey(target.section, target.key, value);
  if (ini.GetIniKey(target.section, target.key) != value) {
    Broken("[" + target.section + "] " + target.key + " reads back other than written");
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (Lower(e.section) == Lower(target.section) && Lower(e.key) == Lower(target.key)) continue;
    if (!Writable(e)) continue;
    if (ini.GetIniKey(e.section, e.key) != before[i]) Broken("[" + e.section + "] " + e.key + " changed by a write");
  }
  std::remove(path.c_str());
  return 0;
}
