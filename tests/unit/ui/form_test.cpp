// The widget model's form: what it reports about the widgets it holds.
#include <gtest/gtest.h>

#include "ui/model/form.h"

namespace vorlan::testing {
namespace {

// The pictures decoded ahead for the first frame: visible ones only, each
// once, back to front.
TEST(FormTest, ShownPicturesAreTheVisibleOnesInDrawingOrder) {
  Form f("Table");
  f.w("Back").picture = 411;
  f.w("Card", 0).picture = 7;
  f.w("Card", 1).picture = 7;
  f.w("Hidden").picture = 99;
  f.w("Hidden").visible = false;
  f.w("Label").picture = 0;
  f.w("Bar").picture = 420;
  f.BringToFront("Card", 0);
  EXPECT_EQ(f.ShownPictures(), (std::vector<int>{411, 7, 420}));
}

}  // namespace
}  // namespace vorlan::testing
