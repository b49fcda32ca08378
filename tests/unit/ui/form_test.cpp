// The widget model's form: what it reports about the widgets it holds.
#include "ui/model/form.h"

#include <gtest/gtest.h>

#include "ui/model/forms.h"
#include "ui/model/widget_names.h"

namespace vorlan::testing {
namespace {

// The pictures decoded ahead for the first frame: visible ones only, each
// once, back to front.
TEST(FormTest, ShownPicturesAreTheVisibleOnesInDrawingOrder) {
  Form f(kTableWindow);
  f.w(kTableBackdrop).picture = 411;
  f.w(kCardRow0, 0).picture = 7;
  f.w(kCardRow0, 1).picture = 7;
  f.w(kPassMark).picture = 99;
  f.w(kPassMark).visible = false;
  f.w(kRoomName).picture = 0;
  f.w(kBottomBar).picture = 420;
  f.BringToFront(kCardRow0, 0);
  EXPECT_EQ(f.ShownPictures(), (std::vector<int>{411, 7, 420}));
}

// A misspelt name makes no widget: a debug build stops on it, any other
// build hands back a loose widget that the form neither holds nor draws.
TEST(FormTest, AnUndeclaredWidgetNameIsRefused) {
  Form f(kTableWindow);
  f.w(kPassMark, 3).picture = 7;
  EXPECT_DEBUG_DEATH(f.w("imgGou", 3).picture = 8, "imgGou");
  EXPECT_EQ(f.find("imgGou", 3), nullptr);
  EXPECT_EQ(f.widgets().size(), 1u);
  EXPECT_EQ(f.ShownPictures(), (std::vector<int>{7}));
}

TEST(FormTest, AnUndeclaredWindowNameIsRefused) {
  Forms forms;
  forms[kScoreWindow].Show();
  EXPECT_DEBUG_DEATH(forms["Scroe"].Show(), "Scroe");
  EXPECT_EQ(forms.all().size(), 1u);
  EXPECT_EQ(forms.all().count("Scroe"), 0u);
}

// Every declared name is taken, by its original spelling too: the forms,
// traces and the test control socket address widgets by it.
TEST(FormTest, EveryDeclaredNameIsTaken) {
  Form f(kTableWindow);
  for (std::string_view name : kWidgetNames) f.w(name).picture = 1;
  EXPECT_EQ(f.widgets().size(), kWidgetNames.size());
  EXPECT_NE(f.find("imgGuo"), nullptr);
  Forms forms;
  for (std::string_view name : kWindowNames) forms[std::string(name)];
  EXPECT_EQ(forms.all().size(), kWindowNames.size());
}

}  // namespace
}  // namespace vorlan::testing
