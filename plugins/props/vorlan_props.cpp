// The four exported functions of libvorlan-props.so.
#include "prop_plugin.h"
#include "props/vorlan_props_abi.h"

// C linkage and default visibility keep these symbols exported by their plain names even when the
// library hides everything else.
#define VORLAN_PROPS_EXPORT extern "C" __attribute__((visibility("default")))

VORLAN_PROPS_EXPORT uint32_t vorlan_props_abi_version(void) { return VORLAN_PROPS_ABI_VERSION; }

VORLAN_PROPS_EXPORT void* vorlan_props_create(void) {
  // nothrow turns an allocation failure into a null object instead of an exception crossing the C
  // boundary.
  return new (std::nothrow) vorlan::props::PropPlugin();
}

VORLAN_PROPS_EXPORT int32_t vorlan_props_call(void* object, const char* method, vp_value* args,
                                              size_t argc, vp_value* result) {
  // args may be null only when argc is 0.
  if (!object || !method || !result || (argc > 0 && !args)) return VP_BAD_ARGUMENTS;
  try {
    return static_cast<vorlan::props::PropPlugin*>(object)->Call(method, args, argc, result);
  } catch (...) {
    // Nothing may cross the C boundary.
    return VP_FAILED;
  }
}

VORLAN_PROPS_EXPORT void vorlan_props_destroy(void* object) {
  // Deleting a null object is a no-op.
  delete static_cast<vorlan::props::PropPlugin*>(object);
}
