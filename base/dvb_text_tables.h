// Character tables for DVB text: the ISO 8859 parts and the letters that
// ISO 6937 composes from a diacritical mark and a base letter.
#ifndef ZARVELON_BASE_DVB_TEXT_TABLES_H_
#define ZARVELON_BASE_DVB_TEXT_TABLES_H_

#include <cstddef>
#include <cstdint>

namespace zv::ts::text_tables {

// By part number (1 to 16; rows 0 and 12 are empty): code points of bytes
// 0xA0 to 0xFF, 0 for an unassigned position.
extern const uint16_t kIso8859Upper[17][96];

struct DiacriticPair {
  uint8_t mark;      // 0xC1 to 0xCF
  char letter;       // 'A' to 'z'
  uint16_t composed;
};
extern const DiacriticPair kIso6937Composed[];
extern const size_t kIso6937ComposedCount;

}  // namespace zv::ts::text_tables

#endif  // ZARVELON_BASE_DVB_TEXT_TABLES_H_
