// A component host for tests: the entry points are handed over directly,
// as if a library with them had been found beside the program.
#pragma once

#include <optional>
#include <string>

#include "platform/component_host.h"

namespace vorlan::fake {

class FakeComponentHost : public ComponentHost {
 public:
  bool Available() const override { return available; }
  std::optional<ComponentEntryPoints> Load(std::string* error) override {
    ++loads;
    if (!entry && error) *error = "no library";
    return entry;
  }

  bool available = false;  // the library file "exists"
  std::optional<ComponentEntryPoints> entry;
  int loads = 0;
};

}  // namespace vorlan::fake
