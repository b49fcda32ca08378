// An INI file: reads and writes one key at a time of an INI file
// ("[section]" headings, "key=value" lines), with the semantics of the
// Windows private-profile functions. Files are UTF-8 text.
#pragma once

#include <string>

namespace vorlan {

class IniFile {
 public:
  std::string path;

  // Writes key=value into the section, creating the section and the file
  // when missing and replacing an existing key. Carriage returns, line feeds
  // and NUL characters are left out of the value, so it is always one line.
  // Failures are not reported.
  void WriteIniKey(const std::string& section, const std::string& key, const std::string& value);
  // The key's value without blanks at its ends, at most 1023 characters;
  // empty when the key, the section or the file is missing.
  std::string GetIniKey(const std::string& section, const std::string& key) const;
};

}  // namespace vorlan
