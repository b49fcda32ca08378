// Fingerprints of what is drawn from a form: equal prints draw alike. The
// renderer compares them to find what to repaint; tests use them to check
// that work which changes the screen is counted as table work.
#pragma once

#include <cstdint>

#include "ui/model/form.h"

namespace vorlan {

// The window's own properties (caption, geometry, state, outline).
uint64_t FormFingerprintOf(const Form& form);
// One widget's.
uint64_t WidgetFingerprintOf(const Widget& w);
// `print` with `value` mixed in.
uint64_t MixFingerprint(uint64_t print, int64_t value);
// A form and all its widgets.
uint64_t WholeFingerprintOf(const Form& form);

}  // namespace vorlan
