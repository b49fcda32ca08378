// A library that looks like a prop plug-in but is not a usable one: built
// once with another interface version, once without its call function.
#include "props/vorlan_props_abi.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifndef BAD_PLUGIN_VERSION
#define BAD_PLUGIN_VERSION VORLAN_PROPS_ABI_VERSION
#endif

namespace {
int object;
}

EXPORT uint32_t vorlan_props_abi_version(void) { return BAD_PLUGIN_VERSION; }
EXPORT void* vorlan_props_create(void) { return &object; }
#ifndef BAD_PLUGIN_NO_CALL
EXPORT int32_t vorlan_props_call(void*, const char*, vp_value*, size_t, vp_value* result) {
  result->kind = VP_BOOL;
  result->i = 1;
  return VP_OK;
}
#endif
EXPORT void vorlan_props_destroy(void*) {}
