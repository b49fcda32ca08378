// One object of the prop plug-in, called by method name with tagged
// arguments. Values the plug-in writes back are read through the checked
// accessors below and copied at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/component_host.h"
#include "props/vorlan_props_abi.h"

namespace vorlan {

class PropObject {
 public:
  // Creates the object; nullptr, with one line on stderr, when the entry
  // points are of another ABI version or creation fails.
  static std::unique_ptr<PropObject> Create(const ComponentEntryPoints& entry);
  ~PropObject();
  PropObject(const PropObject&) = delete;
  PropObject& operator=(const PropObject&) = delete;

  // Calls `method`. Returns the plug-in's status; an unknown method is
  // reported on stderr once per name.
  int32_t Call(const char* method, std::vector<vp_value>& args, vp_value* result = nullptr);

 private:
  PropObject(const ComponentEntryPoints& entry, void* object) : entry_(entry), object_(object) {}
  ComponentEntryPoints entry_;
  void* object_;
  std::vector<std::string> reportedUnknown_;
};

// Arguments as the host passes them.
vp_value TextArg(const std::string& text, bool byRef = false);
vp_value IntArg(vp_kind kind, int64_t value, bool byRef = false);
vp_value BoolArg(bool value, bool byRef = false);
vp_value BytesArg(const uint8_t* data, std::size_t len, bool byRef = false);
vp_value EmptyArg(vp_kind kind);  // an empty by-reference array, text or picture
vp_value Omitted();

// Reading what the plug-in wrote. Each returns nullopt when the kind is not
// the one expected or the data is missing; sizes are capped so that a
// garbage length never makes the host copy gigabytes.
inline constexpr std::size_t kMaxPluginValueBytes = 1 << 20;
std::optional<int64_t> AsInt(const vp_value& v);  // any integer kind or boolean
std::optional<std::string> AsText(const vp_value& v);
std::optional<std::vector<uint8_t>> AsBytes(const vp_value& v, vp_kind kind = VP_BYTES);
std::optional<std::vector<int32_t>> AsInt32Array(const vp_value& v);
std::optional<std::vector<int16_t>> AsInt16Array(const vp_value& v);
std::optional<std::vector<double>> AsDoubleArray(const vp_value& v);
std::optional<std::vector<std::string>> AsTextArray(const vp_value& v);

}  // namespace vorlan
