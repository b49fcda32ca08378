// The windows of the widget model, by name.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/model/form.h"

namespace vorlan {

class Forms {
 public:
  // The window `name`, created on first use.
  Form& operator[](const std::string& name);
  const std::map<std::string, std::unique_ptr<Form>>& all() const { return forms_; }

 private:
  std::map<std::string, std::unique_ptr<Form>> forms_;
};

}  // namespace vorlan
