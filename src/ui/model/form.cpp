#include "ui/model/form.h"
#include "ui/model/forms.h"

#include <algorithm>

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

std::vector<int> Form::ShownPictures() const {
  std::vector<const Widget*> shown;
  for (const auto& [key, w] : widgets_) {
    if (w.visible && w.picture > 0) shown.push_back(&w);
  }
  std::stable_sort(shown.begin(), shown.end(), [](const Widget* a, const Widget* b) { return a->z < b->z; });
  std::vector<int> out;
  for (const Widget* w : shown) {
    if (std::find(out.begin(), out.end(), w->picture) == out.end()) out.push_back(w->picture);
  }
  return out;
}

void Form::BringToFront(std::string_view name, int index) { w(name, index).z = nextZ_++; }

void Form::CentreOver(const Form& other) {
  left = other.left + (other.width - width) / 2;
  top = other.top + (other.height - height) / 2;
}

Form& Forms::operator[](const std::string& name) {
  auto& slot = forms_[name];
  if (!slot) slot = std::make_unique<Form>(name);
  return *slot;
}

}  // namespace vorlan
