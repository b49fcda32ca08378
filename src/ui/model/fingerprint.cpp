/*
 * Hashes what a form draws into 64-bit prints. Each property's raw bytes are folded in, in a fixed
 * order, by a per-byte xor and multiply. Form and widget prints start from the same seed, and
 * WholeFingerprintOf adds an order-free sum of the widget prints.
 */
#include "ui/model/fingerprint.h"

#include <string>

namespace vorlan {
namespace {

void Mix(uint64_t& h, const void* data, std::size_t len) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < len; ++i) {
    // Xor then multiply per byte makes the order count: bytes 1,2 and 2,1 give different prints.
    h ^= p[i];
    h *= 0x100000001b3ULL;
  }
}
template <typename T>
void MixValue(uint64_t& h, const T& v) {
  Mix(h, &v, sizeof v);
}
void MixText(uint64_t& h, const std::string& s) {
  // The length goes in first, so the captions "ab","c" and "a","bc" mix differently.
  MixValue(h, s.size());
  Mix(h, s.data(), s.size());
}

}  // namespace

uint64_t FormFingerprintOf(const Form& form) {
  uint64_t h = 0xcbf29ce484222325ULL;
  MixText(h, form.caption);
  // raiseCount and focused are not mixed, so changing only them leaves the print as it was.
  for (auto v : {form.visible, form.minimised, form.topmost, form.borderless, form.moveCursor}) {
    MixValue(h, v);
  }
  for (auto v : {form.left, form.top, form.width, form.height, form.alpha}) MixValue(h, v);
  MixValue(h, form.shape.size());
  for (const ShapeRect& r : form.shape) MixValue(h, r);
  MixText(h, form.focusWidget);
  return h;
}

uint64_t WidgetFingerprintOf(const Widget& w) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (auto v : {w.visible, w.enabled, w.stretch, w.transparent}) MixValue(h, v);
  MixValue(h, static_cast<int>(w.align));
  for (auto v : {w.left, w.top, w.width, w.height, w.fontSize}) MixValue(h, v);
  // Few widgets draw a part of their picture; the others add nothing here.
  if (w.sourceWidth > 0) {
    for (auto v : {w.sourceLeft, w.sourceTop, w.sourceWidth, w.sourceHeight}) MixValue(h, v);
  }
  for (auto v : {w.picture, w.z, w.topIndex, w.lineHeight, w.selected, w.maxLength}) MixValue(h, v);
  MixValue(h, w.color);
  MixValue(h, static_cast<int>(w.kind));
  // The tooltip is not mixed in.
  MixText(h, w.caption);
  for (const std::string& item : w.items) MixText(h, item);
  return h;
}

uint64_t MixFingerprint(uint64_t print, int64_t value) {
  MixValue(print, value);
  return print;
}

uint64_t WholeFingerprintOf(const Form& form) {
  // Widgets are kept unordered: their prints are summed, which no order
  // changes.
  uint64_t widgets = 0;
  for (const auto& [key, w] : form.widgets()) {
    // Each widget print also takes its index and name, so equal widgets at different addresses add
    // different terms. The sum wraps modulo 2^64.
    uint64_t h = WidgetFingerprintOf(w);
    MixValue(h, key.second);
    MixText(h, key.first);
    widgets += h;
  }
  return MixFingerprint(FormFingerprintOf(form), static_cast<int64_t>(widgets));
}

}  // namespace vorlan
