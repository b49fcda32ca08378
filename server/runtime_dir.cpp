/*
 * Finds the server's runtime folder under XDG_RUNTIME_DIR, or under /tmp keyed by the effective
 * uid when that variable is unset or empty, and creates it with mode 0700. An existing folder is
 * accepted only when it is a directory owned by this user with no group or other permission bits
 * set. DefaultAdminSocket names a per-port socket inside it.
 */
#include "server/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vorlan::server {

std::optional<std::string> ServerRuntimeDir(std::string* error) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  const std::string dir = (xdg && *xdg) ? std::string(xdg) + "/vorlan-server"
                                        : "/tmp/vorlan-server-" + std::to_string(geteuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    *error = "cannot create the runtime folder " + dir;
    return std::nullopt;
  }
  struct stat st {};
  // lstat does not follow links, so a symbolic link at this path counts as "not a folder" rather
  // than being followed.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "the runtime folder " + dir + " is not a folder";
    return std::nullopt;
  }
  if (st.st_uid != geteuid()) {
    *error = "the runtime folder " + dir + " belongs to another user";
    return std::nullopt;
  }
  if ((st.st_mode & 077) != 0) {
    *error = "the runtime folder " + dir + " is open to other users (chmod 700 it)";
    return std::nullopt;
  }
  return dir;
}

std::string DefaultAdminSocket(const std::string& runtimeDir, uint16_t port) {
  return runtimeDir + "/admin-" + std::to_string(port) + ".sock";
}

}  // namespace vorlan::server
