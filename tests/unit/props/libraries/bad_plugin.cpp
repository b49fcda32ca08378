// A library that looks like a prop plug-in but is not a usable one: built
// once with another interface version, once without its call function, and
// once answering every call with garbage of the right memory shape (wrong
// kinds, sizes and ranges, text that is no UTF-8, pictures that are no PNG).
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "props/vorlan_props_abi.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifndef BAD_PLUGIN_VERSION
#define BAD_PLUGIN_VERSION VORLAN_PROPS_ABI_VERSION
#endif

namespace {
int object;

#ifdef BAD_PLUGIN_GARBAGE
uint32_t state = 12345;
uint32_t Next() {
  state = state * 1103515245u + 12345u;
  return state >> 8;
}

// Storage that stays valid until the next call, as the interface asks.
std::array<int32_t, 64> ints;
std::array<int16_t, 8> shorts;
std::array<double, 8> doubles;
std::array<uint8_t, 300> bytes;
const char* texts[] = {"\xff\xfe\xfd", "", "\xe4\xb8", "a|b|c|d|e|f|g|h|i|j|k|l|m"};

void Garbage(vp_value& v) {
  v.data = nullptr;
  v.len = 0;
  for (int32_t& i : ints) i = static_cast<int32_t>(Next()) * (Next() % 2 ? 1 : -1);
  for (int16_t& s : shorts) s = static_cast<int16_t>(Next());
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(Next());
  doubles = {std::nan(""), -1, 1e300, std::numeric_limits<double>::infinity(), 0.5, 1e13, -0.0, 7};
  switch (Next() % 10) {
    case 0: v.kind = VP_DOUBLE; v.d = doubles[Next() % doubles.size()]; break;
    case 1: v.kind = VP_INT64; v.i = static_cast<int64_t>(Next()) << 40; break;
    case 2: v.kind = VP_ARRAY_INT32; v.data = ints.data(); v.len = Next() % ints.size(); break;
    case 3: v.kind = VP_ARRAY_INT16; v.data = shorts.data(); v.len = Next() % shorts.size(); break;
    case 4: v.kind = VP_TEXT; v.data = texts[Next() % 4]; v.len = std::strlen(static_cast<const char*>(v.data)); break;
    case 5: v.kind = VP_BYTES; v.data = bytes.data(); v.len = Next() % bytes.size(); break;
    case 6: v.kind = VP_PICTURE; v.data = bytes.data(); v.len = 1 + Next() % 64; break;
    case 7: v.kind = VP_ARRAY_TEXT; v.data = texts; v.len = 1 + Next() % 4; break;
    case 8: v.kind = VP_ARRAY_DOUBLE; v.data = doubles.data(); v.len = Next() % doubles.size(); break;
    default: v.kind = static_cast<int32_t>(Next() % 40) - 5; v.i = static_cast<int32_t>(Next()); break;
  }
}
#endif
}  // namespace

EXPORT uint32_t vorlan_props_abi_version(void) { return BAD_PLUGIN_VERSION; }
EXPORT void* vorlan_props_create(void) { return &object; }
#ifndef BAD_PLUGIN_NO_CALL
EXPORT int32_t vorlan_props_call(void*, const char* method, vp_value* args, size_t argc, vp_value* result) {
#ifdef BAD_PLUGIN_GARBAGE
  for (size_t i = 0; i < argc; ++i) {
    if (args[i].by_ref) Garbage(args[i]);
  }
  Garbage(*result);
  // It starts up, so that all the rest gets asked.
  if (std::strcmp(method, "Initdll") == 0) {
    result->kind = VP_BOOL;
    result->i = 1;
  }
  // Now and then a plain "yes" or a large count, so the host goes on to
  // the calls that follow one.
  if (Next() % 3 == 0) {
    result->kind = VP_INT32;
    result->i = Next() % 2 ? 1 : 1'000'000;
  }
#else
  (void)method;
  (void)args;
  (void)argc;
  result->kind = VP_BOOL;
  result->i = 1;
#endif
  return VP_OK;
}
#endif
EXPORT void vorlan_props_destroy(void*) {}
