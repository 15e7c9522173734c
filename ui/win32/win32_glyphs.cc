// The small buttons' glyphs are drawn here rather than shipped as
// resources: the backend lives in a static library without a resource file.
#include "ui/win32/win32_glyphs.h"

#include <cctype>

#include "ui/layout_icon.h"
#include "ui/win32/win32_template.h"

namespace zv::ui::win32 {
namespace {

constexpr int kSize = 16;

void Draw(HDC dc, SmallGlyph glyph, std::string_view caption, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 2, colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  switch (glyph) {
    case SmallGlyph::kAdd:
      MoveToEx(dc, 8, 3, nullptr), LineTo(dc, 8, 14);
      MoveToEx(dc, 3, 8, nullptr), LineTo(dc, 14, 8);
      break;
    case SmallGlyph::kDelete:
      MoveToEx(dc, 4, 4, nullptr), LineTo(dc, 13, 13);
      MoveToEx(dc, 12, 4, nullptr), LineTo(dc, 3, 13);
      break;
    case SmallGlyph::kDish:
      // A dish on its mount, pointing up to the right.
      Arc(dc, 1, 1, 15, 15, 15, 1, 1, 15);
      MoveToEx(dc, 8, 8, nullptr), LineTo(dc, 12, 4);
      MoveToEx(dc, 5, 12, nullptr), LineTo(dc, 5, 15);
      break;
    case SmallGlyph::kLetter: {
      char letter[2] = {
          caption.empty() ? '?'
                          : static_cast<char>(std::toupper(static_cast<unsigned char>(caption[0]))),
          '\0'};
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, colour);
      RECT all{0, 0, kSize, kSize};
      DrawTextA(dc, letter, 1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      break;
    }
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

// Drawn on its grid; the DSS dish shrunk into the upper right.
void DrawLayout(HDC dc, LayoutIcon which, COLORREF colour) {
  const bool dss = which == LayoutIcon::kDss;
  const int tenths = dss ? kDssDishTenths : 10;
  const int left = dss ? kDssDishLeft : 0;
  auto x = [&](int v) { return left + v * tenths / 10; };
  auto y = [&](int v) { return v * tenths / 10; };
  HPEN pen = CreatePen(PS_SOLID, 2, colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const IconBox& bowl = kDishBowl;
  // Counter-clockwise from the upper left corner's radial to the lower right's.
  Arc(dc, x(bowl.left), y(bowl.top), x(bowl.right), y(bowl.bottom), x(bowl.left), y(bowl.top),
      x(bowl.right), y(bowl.bottom));
  const IconBox& feed = kDishFeed;
  Ellipse(dc, x(feed.left), y(feed.top), x(feed.right), y(feed.bottom));
  for (const IconLine& l : kDishLines) {
    MoveToEx(dc, x(l.x1), y(l.y1), nullptr);
    LineTo(dc, x(l.x2), y(l.y2));
  }
  if (dss) {
    HFONT font = CreateFontA(-kDssLetterPixels, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                             DEFAULT_PITCH, "Tahoma");
    HGDIOBJ old_font = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT strip{kDssLetterStrip.left, kDssLetterStrip.top, kDssLetterStrip.right,
               kDssLetterStrip.bottom};
    DrawTextA(dc, kDssLetters, -1, &strip, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
    if (font != nullptr) {
      SelectObject(dc, old_font);
      DeleteObject(font);
    }
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

// An icon of size x size whose mask and colour image come from one
// drawing: draw(dc, colour) paints the shape in the given colour.
template <typename DrawFn>
HICON MakeIcon(int size, DrawFn draw) {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP colour = CreateCompatibleBitmap(screen, size, size);
  HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  HICON icon = nullptr;
  if (dc != nullptr && colour != nullptr && mask != nullptr) {
    RECT all{0, 0, size, size};
    // The mask is white (transparent) except under the shape; the colour
    // image is black except for the shape.
    HGDIOBJ old = SelectObject(dc, mask);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(dc, RGB(0, 0, 0));
    SelectObject(dc, colour);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    draw(dc, RGB(0, 0, 128));
    SelectObject(dc, old);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = colour;
    icon = CreateIconIndirect(&info);
  }
  if (mask != nullptr) DeleteObject(mask);
  if (colour != nullptr) DeleteObject(colour);
  if (dc != nullptr) DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return icon;
}

}  // namespace

HICON MakeButtonGlyph(std::string_view caption) {
  SmallGlyph glyph = GlyphOf(caption);
  return MakeIcon(kSize, [&](HDC dc, COLORREF colour) { Draw(dc, glyph, caption, colour); });
}

HICON MakeLayoutIcon(std::string_view name) {
  const LayoutIcon which = LayoutIconOf(name);
  if (which == LayoutIcon::kNone) return nullptr;
  return MakeIcon(kLayoutIconSize,
                  [which](HDC dc, COLORREF colour) { DrawLayout(dc, which, colour); });
}

HICON StockIcon(std::string_view name) {
  LPCSTR id = IDI_APPLICATION;
  if (name == "error") {
    id = IDI_ERROR;
  } else if (name == "warning") {
    id = IDI_WARNING;
  } else if (name == "information") {
    id = IDI_INFORMATION;
  } else if (name == "question") {
    id = IDI_QUESTION;
  }
  return LoadIconA(nullptr, id);
}

}  // namespace zv::ui::win32
