// The icons of the tune dialogs' layouts, named "satellite", "dss", "atsc"
// and "cable" by an icon control's caption: one drawing on a 32-unit grid that
// each backend renders with its own painter.
#ifndef ZARVELON_UI_LAYOUT_ICON_H_
#define ZARVELON_UI_LAYOUT_ICON_H_

#include <string_view>

namespace zv::ui {

enum class LayoutIcon { kNone, kSatellite, kDss, kAtsc, kCable };

inline LayoutIcon LayoutIconOf(std::string_view name) {
  if (name == "satellite") return LayoutIcon::kSatellite;
  if (name == "dss") return LayoutIcon::kDss;
  if (name == "atsc") return LayoutIcon::kAtsc;
  if (name == "cable") return LayoutIcon::kCable;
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

// ATSC: a roof aerial (a boom with its elements, longest at the back, on
// its mast) above the letters, in the strip DSS has its letters in.
inline constexpr IconLine kAerialLines[] = {
    {3, 7, 29, 7},    // the boom
    {16, 7, 16, 20},  // the mast
    {4, 1, 4, 13},    // the reflector
    {9, 2, 9, 12},    // the elements, shorter to the front
    {21, 3, 21, 11},
    {26, 4, 26, 10},
};
inline constexpr char kAtscLetters[] = "ATSC";

// The letters an icon has in its strip, or null.
inline const char* LayoutIconLetters(LayoutIcon icon) {
  if (icon == LayoutIcon::kDss) return kDssLetters;
  if (icon == LayoutIcon::kAtsc) return kAtscLetters;
  return nullptr;
}

// Cable: a coaxial plug on the end of its cable, seen from the side: the
// cable coming in from the left, the plug's body and nut as outlines, and
// the centre pin pointing right.
inline constexpr IconBox kCableBoxes[] = {
    {9, 10, 19, 22},  // the body
    {19, 6, 25, 26},  // the nut
};
inline constexpr IconLine kCableLines[] = {
    {1, 13, 9, 13},    // the cable's two edges
    {1, 19, 9, 19},
    {25, 16, 31, 16},  // the pin
};

}  // namespace zv::ui

#endif  // ZARVELON_UI_LAYOUT_ICON_H_
