// The small buttons' glyphs are drawn here rather than shipped as
// resources: the backend lives in a static library without a resource file.
#include "ui/win32/win32_glyphs.h"

#include <cctype>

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

}  // namespace

HICON MakeButtonGlyph(std::string_view caption) {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP colour = CreateCompatibleBitmap(screen, kSize, kSize);
  HBITMAP mask = CreateBitmap(kSize, kSize, 1, 1, nullptr);
  HICON icon = nullptr;
  if (dc != nullptr && colour != nullptr && mask != nullptr) {
    SmallGlyph glyph = GlyphOf(caption);
    RECT all{0, 0, kSize, kSize};
    // The mask is white (transparent) except under the glyph; the colour
    // image is black except for the glyph.
    HGDIOBJ old = SelectObject(dc, mask);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Draw(dc, glyph, caption, RGB(0, 0, 0));
    SelectObject(dc, colour);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Draw(dc, glyph, caption, RGB(0, 0, 128));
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
