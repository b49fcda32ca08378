/*
 * Works out the client's folders from the XDG variables and the kernel's link to the running
 * program; only RuntimeDir checks what it made, by owner and mode.
 */
#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace vorlan {
namespace {

bool MakeDirs(const std::string& path, mode_t mode) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return false;
  chmod(path.c_str(), mode);
  return true;
}

}  // namespace

std::optional<std::string> RuntimeDir(std::string* error) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::string dir = (xdg && *xdg) ? std::string(xdg) + "/vorlan"
                                  : "/tmp/vorlan-" + std::to_string(getuid());
  // An existing folder is no error here; missing parents are made only under $XDG_RUNTIME_DIR, and
  // the checks below decide either way.
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (xdg && *xdg) MakeDirs(dir, 0700);
  }
  struct stat st {};
  // lstat, not stat: a symbolic link in the folder's place is refused rather than followed.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = "cannot create " + dir;
    return std::nullopt;
  }
  if (st.st_uid != getuid()) {
    if (error) *error = dir + " belongs to another user";
    return std::nullopt;
  }
  // Any group or other permission bit, as in mode 0750, is refused.
  if ((st.st_mode & 077) != 0) {
    if (error) *error = dir + " is open to other users";
    return std::nullopt;
  }
  return dir;
}

std::string StateDir() {
  const char* xdg = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "/tmp") + "/.local/state";
  }
  std::string dir = base + "/vorlan";
  // The path is returned even when the folder could not be made.
  MakeDirs(dir, 0700);
  return dir;
}

std::string ProgramDir() {
  // The kernel's link names the program file itself, never a link to it;
  // argv[0] would name whatever the user typed.
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without the link, as where /proc is absent, the current folder "." is returned.
  if (ec) return ".";
  return exe.parent_path().string();
}

std::string DataDir() { return ProgramDir() + "/../common"; }

}  // namespace vorlan
