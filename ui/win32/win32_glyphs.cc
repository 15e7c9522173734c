// The small buttons' glyphs are drawn here rather than shipped as
// resources: the backend lives in a static library without a resource file.
#include "ui/win32/win32_glyphs.h"

#include <cctype>
#include <iterator>

#include "ui/button_glyph.h"
#include "ui/layout_icon.h"
#include "ui/win32/win32_template.h"

namespace zv::ui::win32 {
namespace {

void Lines(HDC dc, const IconLine* lines, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    MoveToEx(dc, lines[i].x1, lines[i].y1, nullptr);
    LineTo(dc, lines[i].x2, lines[i].y2);
  }
}

// Drawn on its 16-unit grid.
void Draw(HDC dc, ButtonGlyph glyph, std::string_view caption, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 2, colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  switch (glyph) {
    case ButtonGlyph::kAdd:
      Lines(dc, kAddLines, std::size(kAddLines));
      break;
    case ButtonGlyph::kDelete:
      Lines(dc, kDeleteLines, std::size(kDeleteLines));
      break;
    case ButtonGlyph::kDish: {
      const IconBox& b = kGlyphDishBowl;
      // Counter-clockwise from the radial through the upper right corner
      // to the one through the lower left.
      Arc(dc, b.left, b.top, b.right, b.bottom, b.right, b.top, b.left, b.bottom);
      Lines(dc, kGlyphDishLines, std::size(kGlyphDishLines));
      break;
    }
    case ButtonGlyph::kLetter: {
      char letter[2] = {
          caption.empty() ? '?'
                          : static_cast<char>(std::toupper(static_cast<unsigned char>(caption[0]))),
          '\0'};
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, colour);
      RECT all{0, 0, kButtonGlyphSize, kButtonGlyphSize};
      DrawTextA(dc, letter, 1, &all, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      break;
    }
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

void DrawCable(HDC dc, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 2, colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (const IconBox& b : kCableBoxes) Rectangle(dc, b.left, b.top, b.right, b.bottom);
  Lines(dc, kCableLines, std::size(kCableLines));
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

// Drawn on its grid; the DSS dish shrunk into the upper right, the letters
// of DSS and ATSC in the strip below.
void DrawLayout(HDC dc, LayoutIcon which, COLORREF colour) {
  if (which == LayoutIcon::kCable) {
    DrawCable(dc, colour);
    return;
  }
  const char* letters = LayoutIconLetters(which);
  const bool dss = which == LayoutIcon::kDss;
  const int tenths = dss ? kDssDishTenths : 10;
  const int left = dss ? kDssDishLeft : 0;
  auto x = [&](int v) { return left + v * tenths / 10; };
  auto y = [&](int v) { return v * tenths / 10; };
  HPEN pen = CreatePen(PS_SOLID, 2, colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  if (which == LayoutIcon::kAtsc) {
    Lines(dc, kAerialLines, std::size(kAerialLines));
  } else {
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
  }
  if (letters != nullptr) {
    HFONT font = CreateFontA(-kDssLetterPixels, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                             DEFAULT_PITCH, "Tahoma");
    HGDIOBJ old_font = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT strip{kDssLetterStrip.left, kDssLetterStrip.top, kDssLetterStrip.right,
               kDssLetterStrip.bottom};
    DrawTextA(dc, letters, -1, &strip, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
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
// The drawing is made on a grid of grid x grid units and scaled to size.
template <typename DrawFn>
HICON MakeIcon(int size, int grid, DrawFn draw) {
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
    SetGraphicsMode(dc, GM_ADVANCED);
    const float scale = static_cast<float>(size) / static_cast<float>(grid);
    const XFORM scaled{scale, 0, 0, scale, 0, 0};
    auto paint = [&](COLORREF shape) {
      SetWorldTransform(dc, &scaled);
      draw(dc, shape);
      ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    };
    HGDIOBJ old = SelectObject(dc, mask);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    paint(RGB(0, 0, 0));
    SelectObject(dc, colour);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    paint(RGB(0, 0, 128));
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

HICON MakeButtonGlyph(std::string_view caption, int size) {
  const ButtonGlyph glyph = ButtonGlyphOf(caption);
  return MakeIcon(size, kButtonGlyphSize,
                  [&](HDC dc, COLORREF colour) { Draw(dc, glyph, caption, colour); });
}

HICON MakeLayoutIcon(std::string_view name, int size) {
  const LayoutIcon which = LayoutIconOf(name);
  if (which == LayoutIcon::kNone) return nullptr;
  return MakeIcon(size, kLayoutIconSize,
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
