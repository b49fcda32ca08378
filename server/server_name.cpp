/*
 * Keeps one server name per port in a folder. The first run draws 16 hex digits from
 * std::random_device and writes them to name-PORT. Later runs read back the file's first line and
 * refuse it if it fails ValidServerName.
 */
#include "server/server_name.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "server/options.h"

namespace vorlan::server {

std::string DrawRandomName() {
  std::random_device device;
  char text[17];
  std::snprintf(text, sizeof text, "%08x%08x", device(), device());
  return text;
}

std::optional<std::string> KeptServerName(const std::string& folder, uint16_t port,
                                          std::string* error) {
  namespace fs = std::filesystem;
  const fs::path path = fs::path(folder) / ("name-" + std::to_string(port));
  std::error_code ec;
  if (fs::exists(path, ec)) {
    std::ifstream in(path);
    std::string name;
    std::getline(in, name);
    if (!ValidServerName(name)) {
      *error = path.string() + " holds no valid server name; give one with --name";
      return std::nullopt;
    }
    return name;
  }
  const std::string name = DrawRandomName();
  {
    std::ofstream out(path);
    out << name << "\n";
    if (!out) {
      *error = "cannot write the server name to " + path.string();
      return std::nullopt;
    }
  }
  // The file is narrowed to owner read and write only after writing; a failure here is swallowed
  // through ec, and the name is still returned.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
  return name;
}

}  // namespace vorlan::server
