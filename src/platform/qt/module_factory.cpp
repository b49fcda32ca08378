#include "platform/qt/module_factory.h"

#include <dlfcn.h>

#include <cstdio>

namespace vorlan::qt {

void* ModuleFactory(const std::string& path, const char* symbol, const char* failure) {
  // Never closed: objects the module made live until the program ends.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "vorlan: %s: %s\n", failure, dlerror());
    return nullptr;
  }
  void* factory = dlsym(module, symbol);
  if (!factory) std::fprintf(stderr, "vorlan: %s: %s has no %s\n", failure, path.c_str(), symbol);
  return factory;
}

}  // namespace vorlan::qt
