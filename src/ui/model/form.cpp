#include "ui/model/form.h"

namespace vorlan {

Widget& Form::w(std::string_view name, int index) {
  if (auto it = widgets_.find(WidgetKeyView(name, index)); it != widgets_.end()) return it->second;
  Widget& created = widgets_[WidgetKey(std::string(name), index)];
  created.z = nextZ_++;
  return created;
}

const Widget* Form::find(std::string_view name, int index) const {
  auto it = widgets_.find(WidgetKeyView(name, index));
  return it == widgets_.end() ? nullptr : &it->second;
}

void Form::BringToFront(std::string_view name, int index) { w(name, index).z = nextZ_++; }

void Form::CentreOver(const Form& other) {
  left = other.left + (other.width - width) / 2;
  top = other.top + (other.height - height) / 2;
}

}  // namespace vorlan
