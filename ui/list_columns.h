// Report list columns come with widths in pixels of the font their figures
// were made for: MS Shell Dlg 8 pt at 96 DPI, whose average character is 6
// pixels wide (a dialog unit of 1.5 pixels). Every backend converts them
// here, once, by its dialog font and its screen.
#ifndef ZARVELON_UI_LIST_COLUMNS_H_
#define ZARVELON_UI_LIST_COLUMNS_H_

#include <algorithm>

namespace zv::ui {

// The text a backend measures in its dialog font: its width over its 52
// letters is the font's average character width, unrounded.
inline constexpr char kColumnFontAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr int kColumnFontAlphabetLetters = 52;
inline constexpr int kColumnFontCharWidth = 6;
inline constexpr int kColumnFontDpi = 96;

// The width of a column given as `width` in a dialog whose font draws the
// alphabet above `alphabet_width` pixels wide, on a screen of `dpi`: in
// proportion to the font's average character, since the texts grow with
// it, and never narrower than the figure at that DPI, since the list's own
// room around a text grows with the screen and not with the font.
inline int ColumnPixels(int width, int alphabet_width, int dpi) {
  if (width <= 0) return 0;
  constexpr long long kReference = kColumnFontAlphabetLetters * kColumnFontCharWidth;
  const long long by_font =
      (static_cast<long long>(width) * std::max(alphabet_width, 1) + kReference - 1) / kReference;
  const long long by_dpi =
      (static_cast<long long>(width) * std::max(dpi, 1) + kColumnFontDpi / 2) / kColumnFontDpi;
  return static_cast<int>(std::min<long long>(std::max(by_font, by_dpi), 0x7FFF));
}

}  // namespace zv::ui

#endif  // ZARVELON_UI_LIST_COLUMNS_H_
