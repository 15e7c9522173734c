// The glyphs of the small icon buttons, named by the button's caption
// ("add", "delete", "dish"; anything else shows its first letter): one
// drawing on a 16-unit grid that each backend renders with its own painter,
// scaled to the button's icon size.
#ifndef ZARVELON_UI_BUTTON_GLYPH_H_
#define ZARVELON_UI_BUTTON_GLYPH_H_

#include <string_view>

#include "ui/layout_icon.h"

namespace zv::ui {

enum class ButtonGlyph { kAdd, kDelete, kDish, kLetter };

inline ButtonGlyph ButtonGlyphOf(std::string_view caption) {
  if (caption == "add") return ButtonGlyph::kAdd;
  if (caption == "delete") return ButtonGlyph::kDelete;
  if (caption == "dish") return ButtonGlyph::kDish;
  return ButtonGlyph::kLetter;
}

inline constexpr int kButtonGlyphSize = 16;

// Strokes two units wide.
inline constexpr IconLine kAddLines[] = {{8, 3, 8, 14}, {3, 8, 14, 8}};
inline constexpr IconLine kDeleteLines[] = {{4, 4, 13, 13}, {12, 4, 3, 13}};
// A dish on its mount pointing up to the right: the half of the circle in
// kGlyphDishBowl from 45 to 225 degrees (counter-clockwise from three
// o'clock), its feed arm and its mount.
inline constexpr IconBox kGlyphDishBowl{1, 1, 15, 15};
inline constexpr int kGlyphDishFromDegrees = 45;
inline constexpr int kGlyphDishSpanDegrees = 180;
inline constexpr IconLine kGlyphDishLines[] = {{8, 8, 12, 4}, {5, 12, 5, 15}};

}  // namespace zv::ui

#endif  // ZARVELON_UI_BUTTON_GLYPH_H_
