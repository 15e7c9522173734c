// The icons of the tune dialog's layouts, named "satellite" and "dss" by an
// icon control's caption: one drawing on a 32-unit grid that each backend
// renders with its own painter.
#ifndef ZARVELON_UI_LAYOUT_ICON_H_
#define ZARVELON_UI_LAYOUT_ICON_H_

#include <string_view>

namespace zv::ui {

enum class LayoutIcon { kNone, kSatellite, kDss };

inline LayoutIcon LayoutIconOf(std::string_view name) {
  if (name == "satellite") return LayoutIcon::kSatellite;
  if (name == "dss") return LayoutIcon::kDss;
  return LayoutIcon::kNone;
}

inline constexpr int kLayoutIconSize = 32;

struct IconBox {
  int left, top, right, bottom;
};
struct IconLine {
  int x1, y1, x2, y2;
};

// A dish on its mount pointing to the upper right: the bowl is the half of
// the circle in kDishBowl from 135 to 315 degrees (counter-clockwise from
// three o'clock), the feed a small circle at the end of its arm.
inline constexpr IconBox kDishBowl{4, 2, 30, 28};
inline constexpr IconBox kDishFeed{23, 4, 28, 9};
inline constexpr IconLine kDishLines[] = {
    {17, 15, 24, 8},  // the feed arm
    {10, 25, 8, 31},  // the mount
    {2, 31, 15, 31},  // its foot
};

// DSS: the dish at seven tenths of its size, moved right, and the letters
// in the strip below it.
inline constexpr int kDssDishTenths = 7;
inline constexpr int kDssDishLeft = 9;
inline constexpr IconBox kDssLetterStrip{0, 22, 32, 32};
inline constexpr char kDssLetters[] = "DSS";
inline constexpr int kDssLetterPixels = 10;

}  // namespace zv::ui

#endif  // ZARVELON_UI_LAYOUT_ICON_H_
