#include "ui/model/form.h"

namespace vorlan {

Widget& Form::w(const std::string& name, int index) {
  auto [it, inserted] = widgets_.try_emplace({name, index});
  if (inserted) it->second.z = nextZ_++;
  return it->second;
}

const Widget* Form::find(const std::string& name, int index) const {
  auto it = widgets_.find({name, index});
  return it == widgets_.end() ? nullptr : &it->second;
}

void Form::BringToFront(const std::string& name, int index) { w(name, index).z = nextZ_++; }

void Form::CentreOver(const Form& other) {
  left = other.left + (other.width - width) / 2;
  top = other.top + (other.height - height) / 2;
}

}  // namespace vorlan
