/*
 * Implements the plug-in's C entry points over one file-wide `current` FakePlugin, which
 * FakeEntryPoints sets and which Version, Create, Call and Destroy all read or bump. Call records
 * each invocation into `calls` before answering. It then dispatches on the method name, filling
 * `result` and, for some methods, the caller's own argument slots. The data behind those slots
 * lives in the file-wide `held` buffers, and the next call that uses a buffer overwrites it, so
 * the host must copy what it needs before calling again. The query members only scan the recorded
 * calls.
 */
#include "fake_plugin.h"

#include <algorithm>
#include <cstring>

namespace vorlan::testing {
namespace {

// Set by FakeEntryPoints; every entry point reads the script and records through it.
FakePlugin* current = nullptr;

// Memory handed back to the host stays here until the next call.
struct Held {
  // GiveGeometry and GiveOutput both write i32[0] and i32[1], so a GetSendBuff answer replaces a
  // GetBaoInfo answer in those two slots.
  std::string text;
  std::vector<uint8_t> frame, picture;
  std::vector<int32_t> i32[6];
  std::vector<int16_t> i16;
  std::vector<double> doubles;
  std::vector<const char*> textPointers, namePointers;
} held;

uint32_t Version() { return current->version; }
// The instance handle handed to the host is the FakePlugin itself; Destroy ignores the handle and
// only counts.
void* Create() {
  ++current->created;
  return current;
}
void Destroy(void*) { ++current->destroyed; }

// Numbers are taken for every kind from VP_INT8 through VP_BOOL, so this relies on that enum
// order. Text is read by length, not up to a terminator. Each byte argument with data replaces the
// previous one, so only the last is kept.
void Record(const char* method, vp_value* args, size_t argc) {
  FakeCall c{method, {}, {}, {}};
  for (size_t i = 0; i < argc; ++i) {
    const vp_value& v = args[i];
    if (v.kind >= VP_INT8 && v.kind <= VP_BOOL) c.numbers.push_back(v.i);
    if (v.kind == VP_TEXT) c.texts.emplace_back(static_cast<const char*>(v.data), v.len);
    if (v.kind == VP_BYTES && v.data) {
      auto* b = static_cast<const uint8_t*>(v.data);
      c.bytes.assign(b, b + v.len);
    }
  }
  current->calls.push_back(std::move(c));
}

// Moves `values` into `store` and points `v` at it, so the pointer stays valid only until `store`
// is next written.
template <typename T>
void Put(vp_value& v, int32_t kind, std::vector<T>& store, std::vector<T> values) {
  store = std::move(values);
  v.kind = kind;
  v.data = store.data();
  v.len = store.size();
}

// Fills the nine slots of GetBaoInfo. The first 25 positions are x values in five columns, 100 +
// 60 * column, and the next 25 are y values in rows, 200 + 40 * row. For example, m = 7 gives x
// 220 and y 240.
void GiveGeometry(vp_value* a) {
  std::vector<int32_t> positions(50);
  for (int m = 0; m < 25; ++m) {
    positions[m] = 100 + 60 * (m % 5);
    positions[m + 25] = 200 + 40 * (m / 5);
  }
  Put(a[0], VP_ARRAY_INT32, held.i32[0], positions);
  Put(a[1], VP_ARRAY_INT32, held.i32[1], {512, 384});
  Put(a[2], VP_ARRAY_INT32, held.i32[2], {500, 900, 700, 500, 100, 100, 600, 400, 100, 100, 400, 600});
  Put(a[3], VP_ARRAY_INT32, held.i32[3], {512, 300});
  Put(a[4], VP_ARRAY_INT16, held.i16, {60, current->animationSteps});
  held.picture = {0x89, 'P', 'N', 'G'};
  // Slots 5 and 7 point at the same picture buffer.
  a[5].kind = a[7].kind = VP_PICTURE;
  a[5].data = a[7].data = held.picture.data();
  a[5].len = a[7].len = held.picture.size();
  // A zero first value here is how a test makes the geometry invalid.
  Put(a[6], VP_ARRAY_INT32, held.i32[4], {current->validGeometry ? 50 : 0, 40});
  Put(a[8], VP_ARRAY_INT32, held.i32[5], {30, 30});
}

// Assumes `outputs` is not empty; Call checks this before calling. The kind tag is copied as
// scripted, so slot 3 can carry a non-integer kind while `i` still holds out.kind.
void GiveOutput(vp_value* a) {
  FakeOutput out = current->outputs.front();
  current->outputs.pop_front();
  held.text = out.text;
  a[1].kind = VP_TEXT;
  a[1].data = held.text.data();
  a[1].len = held.text.size();
  held.frame = out.frame;
  a[2].kind = VP_BYTES;
  a[2].data = held.frame.data();
  a[2].len = held.frame.size();
  a[3].kind = out.kindTag;
  a[3].i = out.kind;
  Put(a[4], VP_ARRAY_INT32, held.i32[0], out.geometry);
  Put(a[5], VP_ARRAY_INT32, held.i32[1], out.style);
}

int32_t Call(void*, const char* method, vp_value* args, size_t argc, vp_value* result) {
  const std::string m = method;
  Record(method, args, argc);
  // The unknown check comes after Record, so a refused method still shows in `calls`.
  if (current->unknown.count(m)) return VP_UNKNOWN_METHOD;
  // VP_BOOL is the default result kind; only CheckSendBuff and GetScoreInfo change it.
  result->kind = VP_BOOL;
  if (m == "Initdll") {
    result->i = current->initResult;
  } else if (m == "GetBaoInfo") {
    // A wrong argument count returns before any argument slot is touched.
    if (argc != 9) return VP_BAD_ARGUMENTS;
    GiveGeometry(args);
    result->i = current->boxesResult;
  } else if (m == "SetUserinfo") {
    result->i = current->setUserinfoResult;
  } else if (m == "CheckSendBuff") {
    result->kind = VP_INT16;
    // A negative override means the answer is the number of queued outputs.
    result->i = current->pendingOverride >= 0 ? current->pendingOverride
                                              : static_cast<int64_t>(current->outputs.size());
  } else if (m == "GetSendBuff") {
    if (argc != 6 || current->outputs.empty()) return VP_FAILED;
    GiveOutput(args);
  } else if (m == "GetScoreInfo") {
    if (argc != 3) return VP_BAD_ARGUMENTS;
    held.textPointers.clear();
    // The text pointers point into the script's strings, so they last while `current` is
    // unchanged.
    for (const std::string& s : current->scoreTexts) held.textPointers.push_back(s.c_str());
    args[0].kind = VP_ARRAY_TEXT;
    args[0].data = held.textPointers.data();
    args[0].len = held.textPointers.size();
    Put(args[1], VP_ARRAY_DOUBLE, held.doubles, current->scoreGold);
    held.namePointers.clear();
    for (const std::string& s : current->scoreNames) held.namePointers.push_back(s.c_str());
    args[2].kind = VP_ARRAY_TEXT;
    args[2].data = held.namePointers.data();
    args[2].len = held.namePointers.size();
    result->kind = VP_INT16;
    result->i = current->scoreResult;
  } else {
    // Any other method succeeds with an omitted result.
    result->kind = VP_OMITTED;
  }
  return VP_OK;
}

}  // namespace

// Method names in call order, duplicates kept.
std::vector<std::string> FakePlugin::Methods() const {
  std::vector<std::string> out;
  for (const FakeCall& c : calls) out.push_back(c.method);
  return out;
}

int FakePlugin::Count(const std::string& method) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const FakeCall& c) { return c.method == method; }));
}

// Searches from the newest call backwards; the returned pointer is invalidated once `calls` grows.
const FakeCall* FakePlugin::Last(const std::string& method) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->method == method) return &*it;
  }
  return nullptr;
}

ComponentEntryPoints FakeEntryPoints(FakePlugin& plugin) {
  // Replaces any earlier plug-in, which then gets no more calls.
  current = &plugin;
  return ComponentEntryPoints{&Version, &Create, &Call, &Destroy};
}

}  // namespace vorlan::testing
