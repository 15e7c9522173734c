#include "base/dvb_text.h"

#include <algorithm>

#include "base/dvb_text_tables.h"

namespace zv::ts {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The second half of ISO 6937 as DVB's default table has it (the euro sign
// at 0xA4); 0 marks the diacritical marks (0xC1 to 0xCF) and unused places.
constexpr char16_t kIso6937Upper[96] = {
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AC, 0x00A5, 0x0023, 0x00A7,  // A0
    0x00A4, 0x2018, 0x201C, 0x00AB, 0x2190, 0x2191, 0x2192, 0x2193,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00D7, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00F7, 0x2019, 0x201D, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0,      0,      0,      0,      0,      0,      0,      0,       // C0
    0,      0,      0,      0,      0,      0,      0,      0,       // C8
    0x2015, 0x00B9, 0x00AE, 0x00A9, 0x2122, 0x266A, 0x00AC, 0x00A6,  // D0
    0,      0,      0,      0,      0x215B, 0x215C, 0x215D, 0x215E,  // D8
    0x2126, 0x00C6, 0x0110, 0x00AA, 0x0126, 0,      0x0132, 0x013F,  // E0
    0x0141, 0x00D8, 0x0152, 0x00BA, 0x00DE, 0x0166, 0x014A, 0x0149,  // E8
    0x0138, 0x00E6, 0x0111, 0x00F0, 0x0127, 0x0131, 0x0133, 0x0140,  // F0
    0x0142, 0x00F8, 0x0153, 0x00DF, 0x00FE, 0x0167, 0x014B, 0x00AD,  // F8
};

// The combining mark for each diacritical byte 0xC1..0xCF (0: none).
constexpr char16_t kIso6937Marks[15] = {0x0300, 0x0301, 0x0302, 0x0303, 0x0304,
                                        0x0306, 0x0307, 0x0308, 0,      0x030A,
                                        0x0327, 0,      0x030B, 0x0328, 0x030C};

bool IsDiacritic(uint8_t b) { return b >= 0xC1 && b <= 0xCF && kIso6937Marks[b - 0xC1] != 0; }

char32_t Composed(uint8_t mark, uint8_t letter) {
  for (size_t i = 0; i < text_tables::kIso6937ComposedCount; ++i) {
    const text_tables::DiacriticPair& p = text_tables::kIso6937Composed[i];
    if (p.mark == mark && static_cast<uint8_t>(p.letter) == letter) return p.composed;
  }
  return 0;
}

// Control codes of the single-byte tables: 0x8A breaks the line, which a
// one-line name shows as a blank; emphasis and the rest carry no text.
void PutControl(uint32_t code, std::u32string* out) {
  if (code == 0x8A || code == 0xE08A) out->push_back(U' ');
}

bool IsControl(uint32_t b) { return b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F); }

void DecodeIso6937(const uint8_t* p, size_t n, std::u32string* out) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = p[i];
    if (IsControl(b)) {
      PutControl(b, out);
    } else if (b < 0x80) {
      out->push_back(b);
    } else if (IsDiacritic(b)) {
      if (i + 1 >= n) break;  // a mark with no letter after it: nothing to show
      uint8_t letter = p[i + 1];
      if (letter < 0x20 || letter >= 0x7F) continue;  // the next byte is read on its own
      ++i;
      char32_t c = Composed(b, letter);
      if (c != 0) {
        out->push_back(c);
      } else {
        out->push_back(letter);
        out->push_back(kIso6937Marks[b - 0xC1]);
      }
    } else {
      char16_t c = kIso6937Upper[b - 0xA0];
      out->push_back(c != 0 ? c : kReplacement);
    }
  }
}

void DecodeIso8859(int part, const uint8_t* p, size_t n, std::u32string* out) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t b = p[i];
    if (IsControl(b)) {
      PutControl(b, out);
    } else if (b < 0xA0) {
      out->push_back(b);
    } else {
      uint16_t c = text_tables::kIso8859Upper[part][b - 0xA0];
      out->push_back(c != 0 ? c : kReplacement);
    }
  }
}

void DecodeUcs2(const uint8_t* p, size_t n, std::u32string* out) {
  for (size_t i = 0; i + 1 < n; i += 2) {
    uint32_t u = (static_cast<uint32_t>(p[i]) << 8) | p[i + 1];
    if (u >= 0xE080 && u <= 0xE09F) {
      PutControl(u, out);
    } else if (IsControl(u)) {
      // C0 and C1 codes carry no text here either.
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      out->push_back(kReplacement);  // UCS-2 has no surrogates
    } else {
      out->push_back(u);
    }
  }
  if (n % 2 != 0) out->push_back(kReplacement);
}

void DecodeUtf8(const uint8_t* p, size_t n, std::u32string* out) {
  for (char32_t c : Utf8ToCodePoints(std::string_view(reinterpret_cast<const char*>(p), n))) {
    if (IsControl(c)) {
      PutControl(c == 0x8A ? 0x8A : 0, out);
    } else {
      out->push_back(c);
    }
  }
}

void PutUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

DvbTextSelection SelectDvbTable(const uint8_t* text, size_t size) {
  DvbTextSelection s;
  if (size == 0 || text[0] >= 0x20) return s;
  uint8_t first = text[0];
  s.selector_bytes = 1;
  if (first >= 0x01 && first <= 0x0B && first != 0x08) {
    s.table = DvbCharacterTable::kIso8859;
    s.iso8859_part = first + 4;
  } else if (first == 0x10) {
    s.selector_bytes = 3;
    int part = size >= 3 && text[1] == 0x00 ? text[2] : 0;
    if (part >= 1 && part <= 16 && part != 12) {
      s.table = DvbCharacterTable::kIso8859;
      s.iso8859_part = part;
    } else {
      s.table = DvbCharacterTable::kUnsupported;
    }
    if (size < 3) s.selector_bytes = size;
  } else if (first == 0x11 || first == 0x14) {
    s.table = DvbCharacterTable::kUcs2;
  } else if (first == 0x15) {
    s.table = DvbCharacterTable::kUtf8;
  } else {
    s.table = DvbCharacterTable::kUnsupported;
    if (first == 0x1F) s.selector_bytes = size >= 2 ? 2 : 1;  // encoding_type_id follows
  }
  return s;
}

std::u32string DecodeDvbText(const uint8_t* text, size_t size) {
  std::u32string out;
  DvbTextSelection s = SelectDvbTable(text, size);
  const uint8_t* p = text + s.selector_bytes;
  size_t n = size - s.selector_bytes;
  switch (s.table) {
    case DvbCharacterTable::kIso6937:
      DecodeIso6937(p, n, &out);
      break;
    case DvbCharacterTable::kIso8859:
      DecodeIso8859(s.iso8859_part, p, n, &out);
      break;
    case DvbCharacterTable::kUcs2:
      DecodeUcs2(p, n, &out);
      break;
    case DvbCharacterTable::kUtf8:
      DecodeUtf8(p, n, &out);
      break;
    case DvbCharacterTable::kUnsupported:
      // ASCII reads the same in every table there is; the rest cannot be shown.
      for (size_t i = 0; i < n; ++i) {
        if (p[i] >= 0x20 && p[i] < 0x7F) {
          out.push_back(p[i]);
        } else if (p[i] >= 0x80 && (out.empty() || out.back() != kReplacement)) {
          out.push_back(kReplacement);
        }
      }
      break;
  }
  return out;
}

std::string DvbTextToUtf8(const uint8_t* text, size_t size) {
  return CodePointsToUtf8(DecodeDvbText(text, size));
}

namespace {

std::string ToLatin1(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c >= 0x0300 && c <= 0x036F) continue;  // a mark with no precomposed letter
    out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
  }
  return out;
}

}  // namespace

std::string DvbTextToLatin1(const uint8_t* text, size_t size) {
  return ToLatin1(DecodeDvbText(text, size));
}

std::string Utf8ToLatin1(std::string_view utf8) { return ToLatin1(Utf8ToCodePoints(utf8)); }

std::vector<uint8_t> EncodeDvbTextIso8859(std::u32string_view text, int part) {
  std::vector<uint8_t> out;
  if (part < 1 || part > 16 || part == 12) part = 1;
  bool ascii = true;
  for (char32_t c : text) ascii = ascii && c < 0x80;
  if (part >= 5 && part <= 15 && part != 12) {
    out.push_back(static_cast<uint8_t>(part - 4));
  } else if (!ascii || part != 1) {
    out.push_back(0x10);
    out.push_back(0x00);
    out.push_back(static_cast<uint8_t>(part));
  }
  for (char32_t c : text) {
    if (c >= 0x20 && c < 0xA0 && !(c >= 0x7F && c <= 0x9F)) {
      out.push_back(static_cast<uint8_t>(c));
      continue;
    }
    uint8_t byte = '?';
    for (int b = 0; b < 96; ++b) {
      if (text_tables::kIso8859Upper[part][b] == c && c != 0) {
        byte = static_cast<uint8_t>(0xA0 + b);
        break;
      }
    }
    out.push_back(byte);
  }
  return out;
}

std::vector<uint8_t> EncodeDvbTextUtf8(std::string_view utf8) {
  std::vector<uint8_t> out(1 + utf8.size(), 0x15);
  std::copy(utf8.begin(), utf8.end(), out.begin() + 1);
  return out;
}

std::u32string Utf8ToCodePoints(std::string_view utf8) {
  std::u32string out;
  size_t i = 0;
  while (i < utf8.size()) {
    uint8_t b = static_cast<uint8_t>(utf8[i]);
    int extra = b < 0x80           ? 0
                : (b >> 5) == 0x6  ? 1
                : (b >> 4) == 0xE  ? 2
                : (b >> 3) == 0x1E ? 3
                                   : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < utf8.size();
    for (int k = 1; ok && k <= extra; ++k) {
      uint8_t next = static_cast<uint8_t>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (ok && (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(c);
    i += 1 + extra;
  }
  return out;
}

std::string CodePointsToUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) PutUtf8(c, &out);
  return out;
}

}  // namespace zv::ts
