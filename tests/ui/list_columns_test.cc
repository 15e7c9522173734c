// Column widths given for the reference dialog font follow the backend's
// font and screen.
#include "ui/list_columns.h"

#include <gtest/gtest.h>

namespace zv::ui {
namespace {

TEST(ListColumnsTest, WidthsFollowTheFontAndNeverFallBelowTheScreensScale) {
  struct Case {
    const char* what;
    int width, alphabet, dpi, pixels;
  };
  const Case cases[] = {
      {"the reference font at 96 DPI", 75, 312, 96, 75},
      {"a wider font (Qt's Sans Serif 9 pt)", 75, 385, 96, 93},  // 92.55 up
      {"a narrower font keeps the figure", 75, 280, 96, 75},
      {"the reference font at 144 DPI", 75, 468, 144, 113},   // 112.5
      {"a narrower font at 144 DPI", 75, 400, 144, 113},      // the DPI's 112.5
      {"a wider font at 144 DPI", 165, 580, 144, 307},        // 306.7 up
      {"at 120 DPI", 60, 390, 120, 75},
      {"no width", 0, 385, 96, 0},
      {"no measure of the font", 50, 0, 96, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColumnPixels(c.width, c.alphabet, c.dpi), c.pixels) << c.what;
  }
}

}  // namespace
}  // namespace zv::ui
