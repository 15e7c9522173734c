// Line readers of the import files: the rules of SourceHelper_ReadLine and
// of the CSV line reader (which byte ends a line, which one is dropped, at
// most size - 2 characters a call with the rest of a longer line coming
// next), over a buffer instead of one system call per byte.
//
// One reader per file and thread.
#ifndef ZARVELON_SOURCEHELPER_IMPORT_LINE_READER_H_
#define ZARVELON_SOURCEHELPER_IMPORT_LINE_READER_H_

#include <vector>

#include "zarvelon/platform_types.h"

namespace zv::imp {

class LineReader {
 public:
  // The file stays the caller's. SatcoDX files end lines at a carriage
  // return and drop line feeds; CSV files the other way round.
  LineReader(HANDLE file, char ends, char dropped);
  static LineReader SatcoDx(HANDLE file) { return LineReader(file, '\r', '\n'); }
  static LineReader Csv(HANDLE file) { return LineReader(file, '\n', '\r'); }

  // The characters stored in line (always terminated); 0 at the end of the
  // file or for an empty line. size must be at least 3.
  int Next(char* line, int size);

 private:
  bool Fill();

  HANDLE file_;
  char ends_, dropped_;
  std::vector<char> buffer_;
  int begin_ = 0, end_ = 0;
  bool at_end_ = false;
};

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_LINE_READER_H_
