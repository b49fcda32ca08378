// Finding the prop plug-in's library and its four entry points. The dlopen
// form looks only at one fixed path beside the program; tests hand over
// entry points compiled into the test itself.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "props/vorlan_props_abi.h"

namespace vorlan {

struct ComponentEntryPoints {
  vp_abi_version_fn abiVersion = nullptr;
  vp_create_fn create = nullptr;
  vp_call_fn call = nullptr;
  vp_destroy_fn destroy = nullptr;
};

class ComponentHost {
 public:
  virtual ~ComponentHost() = default;
  // True when the library file exists; nothing is loaded yet.
  virtual bool Available() const = 0;
  // Loads the library once and resolves every entry point; nullopt, with the
  // reason in `error`, when the file is no library or lacks a symbol.
  virtual std::optional<ComponentEntryPoints> Load(std::string* error) = 0;
};

// The library at `path`, opened with dlopen. An absolute path, so the dynamic
// loader never searches for it.
std::unique_ptr<ComponentHost> MakeDlopenComponentHost(std::string path);

}  // namespace vorlan
