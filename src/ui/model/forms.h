// The windows of the widget model, by name.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ui/model/form.h"

namespace vorlan {

class Forms {
 public:
  // The window `name`, created on first use. A name that is not in
  // widget_names.h is refused as Form::w refuses a widget's.
  Form& operator[](const std::string& name);
  const std::map<std::string, std::unique_ptr<Form>>& all() const { return forms_; }

 private:
  std::map<std::string, std::unique_ptr<Form>> forms_;
  std::unique_ptr<Form> refused_;
};

}  // namespace vorlan
