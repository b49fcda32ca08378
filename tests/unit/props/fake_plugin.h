// A prop plug-in behind the real C interface, compiled into the test: it
// records every call and answers from a script the test sets up.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/component_host.h"

namespace vorlan::testing {

// One output waiting in the plug-in; `kindTag` lets a test hand over a kind
// that is not an integer at all.
struct FakeOutput {
  int64_t kind = 0;
  int32_t kindTag = VP_INT16;
  std::string text;
  std::vector<uint8_t> frame;
  std::vector<int32_t> geometry;
  std::vector<int32_t> style;
};

struct FakeCall {
  std::string method;
  std::vector<int64_t> numbers;     // integer and boolean arguments, in order
  std::vector<std::string> texts;   // text arguments, in order
  std::vector<uint8_t> bytes;       // the last byte argument
};

struct FakePlugin {
  uint32_t version = VORLAN_PROPS_ABI_VERSION;
  bool initResult = true;
  bool boxesResult = true;
  bool validGeometry = true;
  bool setUserinfoResult = true;
  std::set<std::string> unknown;  // methods it claims not to know
  std::deque<FakeOutput> outputs;
  int64_t pendingOverride = -1;   // CheckSendBuff's answer, when set
  int scoreResult = 1;
  std::vector<std::string> scoreTexts = std::vector<std::string>(6);
  std::vector<double> scoreGold = std::vector<double>(6);
  std::vector<std::string> scoreNames = std::vector<std::string>(12);  // names, then item lists
  int16_t animationSteps = 10;

  std::vector<FakeCall> calls;
  int created = 0, destroyed = 0;

  std::vector<std::string> Methods() const;
  int Count(const std::string& method) const;
  const FakeCall* Last(const std::string& method) const;
};

// Entry points that talk to `plugin` (one at a time: the tests run serially).
ComponentEntryPoints FakeEntryPoints(FakePlugin& plugin);

}  // namespace vorlan::testing
