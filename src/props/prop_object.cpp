/*
 * Wraps one plug-in object, created through loaded entry points, and calls it by method name with
 * tagged vp_value arguments. Create checks the entry points and the ABI version before making the
 * object, and the destructor destroys it. The argument builders only fill tagged records, pointing
 * at the caller's data rather than copying it. The As accessors copy what the plug-in wrote back,
 * after checking its kind and capping its length.
 */
#include "props/prop_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vorlan {

std::unique_ptr<PropObject> PropObject::Create(const ComponentEntryPoints& entry) {
  // All four entry points must be present, since the version check, creation, every call and the
  // destructor use them.
  if (!entry.abiVersion || !entry.create || !entry.call || !entry.destroy) {
    std::fprintf(stderr, "vorlan: prop plug-in refused: entry points missing\n");
    return nullptr;
  }
  const uint32_t version = entry.abiVersion();
  if (version != VORLAN_PROPS_ABI_VERSION) {
    std::fprintf(stderr, "vorlan: prop plug-in refused: interface version %u, expected %u\n",
                 version, VORLAN_PROPS_ABI_VERSION);
    return nullptr;
  }
  void* object = entry.create();
  if (!object) {
    std::fprintf(stderr, "vorlan: prop plug-in refused: it created no object\n");
    return nullptr;
  }
  return std::unique_ptr<PropObject>(new PropObject(entry, object));
}

PropObject::~PropObject() { entry_.destroy(object_); }

int32_t PropObject::Call(const char* method, std::vector<vp_value>& args, vp_value* result) {
  vp_value ignored{};
  vp_value* out = result ? result : &ignored;
  *out = vp_value{};
  const int32_t status = entry_.call(object_, method, args.data(), args.size(), out);
  // The names are searched one by one, so each unknown method is printed once per object.
  if (status == VP_UNKNOWN_METHOD &&
      std::find(reportedUnknown_.begin(), reportedUnknown_.end(), method) ==
          reportedUnknown_.end()) {
    reportedUnknown_.emplace_back(method);
    std::fprintf(stderr, "vorlan: prop plug-in does not know the method %s\n", method);
  }
  return status;
}

vp_value TextArg(const std::string& text, bool byRef) {
  vp_value v{};
  v.kind = VP_TEXT;
  v.by_ref = byRef;
  // This points at the caller's string without copying it, so the string must outlive the call;
  // `len` counts no terminating NUL.
  v.data = text.data();
  v.len = text.size();
  return v;
}

vp_value IntArg(vp_kind kind, int64_t value, bool byRef) {
  vp_value v{};
  v.kind = kind;
  v.by_ref = byRef;
  v.i = value;
  return v;
}

vp_value BoolArg(bool value, bool byRef) { return IntArg(VP_BOOL, value ? 1 : 0, byRef); }

vp_value BytesArg(const uint8_t* data, std::size_t len, bool byRef) {
  vp_value v{};
  v.kind = VP_BYTES;
  v.by_ref = byRef;
  v.data = data;
  v.len = len;
  return v;
}

vp_value EmptyArg(vp_kind kind) {
  vp_value v{};
  v.kind = kind;
  // It is passed by reference with no data and a length of 0, for the plug-in to fill.
  v.by_ref = 1;
  return v;
}

// Every field is zero: no data, and not by reference.
vp_value Omitted() { return vp_value{}; }

namespace {

bool IsInteger(int32_t kind) {
  return kind == VP_INT8 || kind == VP_UINT8 || kind == VP_INT16 || kind == VP_INT32 ||
         kind == VP_INT64 || kind == VP_BOOL;
}

template <typename T>
std::optional<std::vector<T>> ArrayOf(const vp_value& v, vp_kind kind) {
  if (v.kind != kind) return std::nullopt;
  // `len` counts elements. A length of zero yields an empty vector even when there is no data
  // pointer.
  if (v.len == 0) return std::vector<T>{};
  // For int32 the cap is 1 MiB / 4 = 262144 elements; a longer array, or one with no data, is
  // rejected.
  if (!v.data || v.len > kMaxPluginValueBytes / sizeof(T)) return std::nullopt;
  std::vector<T> out(v.len);
  std::memcpy(out.data(), v.data, v.len * sizeof(T));
  return out;
}

}  // namespace

std::optional<int64_t> AsInt(const vp_value& v) {
  // Booleans count as integers, so a VP_BOOL reply reads as its stored integer.
  if (!IsInteger(v.kind)) return std::nullopt;
  return v.i;
}

std::optional<std::string> AsText(const vp_value& v) {
  if (v.kind != VP_TEXT) return std::nullopt;
  if (v.len == 0) return std::string();
  if (!v.data || v.len > kMaxPluginValueBytes) return std::nullopt;
  std::string s(static_cast<const char*>(v.data), v.len);
  // Text ends at its first NUL, as a C string would.
  if (auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
  return s;
}

std::optional<std::vector<uint8_t>> AsBytes(const vp_value& v, vp_kind kind) {
  return ArrayOf<uint8_t>(v, kind);
}

std::optional<std::vector<int32_t>> AsInt32Array(const vp_value& v) {
  return ArrayOf<int32_t>(v, VP_ARRAY_INT32);
}

std::optional<std::vector<int16_t>> AsInt16Array(const vp_value& v) {
  return ArrayOf<int16_t>(v, VP_ARRAY_INT16);
}

std::optional<std::vector<double>> AsDoubleArray(const vp_value& v) {
  return ArrayOf<double>(v, VP_ARRAY_DOUBLE);
}

std::optional<std::vector<std::string>> AsTextArray(const vp_value& v) {
  if (v.kind != VP_ARRAY_TEXT) return std::nullopt;
  if (v.len == 0) return std::vector<std::string>{};
  // Here `len` counts strings, capped at 4096. Each string is read up to its NUL or at most
  // kMaxPluginValueBytes, and a null entry becomes an empty string.
  if (!v.data || v.len > 4096) return std::nullopt;
  const auto* items = static_cast<const char* const*>(v.data);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < v.len; ++i) {
    const char* s = items[i];
    out.emplace_back(s ? std::string(s, strnlen(s, kMaxPluginValueBytes)) : std::string());
  }
  return out;
}

}  // namespace vorlan
