// Message boxes on Qt.
#pragma once

#include <string>

#include "platform/dialogs.h"

namespace vorlan::qt {

class QtDialogs : public Dialogs {
 public:
  void MessageBox(const std::string& text, const std::string& caption) override;
};

}  // namespace vorlan::qt
