/*
 * Keeps the model's lookup rules: forms and widgets are created on first use, and only declared
 * names are stored. Each form hands out z values from one counter, which both creation and
 * BringToFront advance.
 */
#include "ui/model/form.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "ui/model/forms.h"
#include "ui/model/widget_names.h"

namespace vorlan {

namespace {

// A name missing from widget_names.h is a typo or a widget nobody declared:
// stop a debug build where it happens, and say so in any build.
void ReportRefused(const char* what, std::string_view name) {
  std::fprintf(stderr, "vorlan: no %s named \"%.*s\" is declared; refused\n", what,
               static_cast<int>(name.size()), name.data());
  assert(!"a window or widget name that widget_names.h does not declare");
}

}  // namespace

Widget& Form::w(std::string_view name, int index) {
  // A hit is found through a string_view key without building a string; only creation copies the
  // name.
  if (auto it = widgets_.find(WidgetKeyView(name, index)); it != widgets_.end()) return it->second;
  if (!IsWidgetName(name)) return Refused(name);
  Widget& created = widgets_[WidgetKey(std::string(name), index)];
  // A new widget draws above every widget created or raised before it.
  created.z = nextZ_++;
  return created;
}

Widget& Form::Refused(std::string_view name) {
  ReportRefused("widget", name);
  // The loose widget is reset on each refusal, so whatever was set on an earlier one is lost.
  refused_ = Widget{};
  refused_.visible = false;
  return refused_;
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
    // A repeated picture keeps its first, back-most place: pictures 5, 7, 5 at z 1, 2, 3 give [5,
    // 7].
    if (std::find(out.begin(), out.end(), w->picture) == out.end()) out.push_back(w->picture);
  }
  return out;
}

// Goes through w, so an unused declared widget is first created and then raised.
void Form::BringToFront(std::string_view name, int index) { w(name, index).z = nextZ_++; }

void Form::CentreOver(const Form& other) {
  // This is integer halving: a 200-wide form over one at left 100 and 600 wide gets left 300.
  left = other.left + (other.width - width) / 2;
  top = other.top + (other.height - height) / 2;
}

Form& Forms::operator[](const std::string& name) {
  if (!IsWindowName(name)) {
    ReportRefused("window", name);
    // Each refusal replaces the last loose form, which never enters forms_, so all() never lists
    // it.
    refused_ = std::make_unique<Form>(name);
    return *refused_;
  }
  auto& slot = forms_[name];
  if (!slot) slot = std::make_unique<Form>(name);
  return *slot;
}

}  // namespace vorlan
