/*
 * Opens the prop plug-in library with dlopen and resolves its four entry points. Available only
 * checks that an absolute path names a regular file. Load opens the library on the first call and
 * keeps the handle, and a destructor that never closes it keeps the library loaded.
 */
#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/component_host.h"

namespace vorlan {
namespace {

class DlopenComponentHost : public ComponentHost {
 public:
  explicit DlopenComponentHost(std::string path) : path_(std::move(path)) {}
  // The library stays loaded until the program ends: objects created from
  // it may still be referenced while the table closes.
  ~DlopenComponentHost() override = default;

  bool Available() const override {
    struct stat st {};
    return !path_.empty() && path_[0] == '/' && stat(path_.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
  }

  std::optional<ComponentEntryPoints> Load(std::string* error) override {
    if (!handle_) {
      if (path_.empty() || path_[0] != '/') {
        if (error) *error = "the plug-in path is not absolute";
        return std::nullopt;
      }
      // RTLD_NOW resolves every undefined symbol here, so a broken library fails now rather than
      // at a later call; RTLD_LOCAL keeps its symbols out of the global namespace.
      handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle_) {
        if (error) *error = dlerror();
        return std::nullopt;
      }
    }
    ComponentEntryPoints e;
    // The symbols are looked up again on every Load, even when the handle is already open.
    e.abiVersion = reinterpret_cast<vp_abi_version_fn>(Symbol("vorlan_props_abi_version", error));
    e.create = reinterpret_cast<vp_create_fn>(Symbol("vorlan_props_create", error));
    e.call = reinterpret_cast<vp_call_fn>(Symbol("vorlan_props_call", error));
    e.destroy = reinterpret_cast<vp_destroy_fn>(Symbol("vorlan_props_destroy", error));
    // Each failing lookup overwrites `error`, so it names the last missing symbol.
    if (!e.abiVersion || !e.create || !e.call || !e.destroy) return std::nullopt;
    return e;
  }

 private:
  void* Symbol(const char* name, std::string* error) {
    void* s = dlsym(handle_, name);
    if (!s && error) *error = std::string("missing symbol ") + name;
    return s;
  }

  std::string path_;
  void* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<ComponentHost> MakeDlopenComponentHost(std::string path) {
  return std::make_unique<DlopenComponentHost>(std::move(path));
}

}  // namespace vorlan
