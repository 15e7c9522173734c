// Small services shared inside the helper library: the list-file and CSV
// line readers, the one sort comparison, and cutting a path back to its
// folder.
#ifndef ZARVELON_SOURCEHELPER_CORE_SERVICES_H_
#define ZARVELON_SOURCEHELPER_CORE_SERVICES_H_

#include "zarvelon/platform_types.h"

namespace zv::core {

// SourceHelper_ReadLine: one line of a list file, a carriage return ending
// it and a line feed skipped, at most size - 2 characters a call.
int ReadLine(HANDLE file, char* line, int size);

// Like ReadLine, except that a line feed ends the line and a
// carriage return is skipped (CSV files come with either line end).
int ReadCsvLine(HANDLE file, char* line, int size);

// qsort comparison for records that begin with a signed 32-bit integer:
// -1, 0 or 1 as a's integer is smaller than, equal to or larger than b's.
int CompareFirstInt(const void* a, const void* b);

// Searches path backwards for separator; when one stands at a position above
// 0 it becomes the terminator and its position is returned. Otherwise the
// path stays whole and the result is 0.
int CutAtLastSeparator(char* path, char separator);

}  // namespace zv::core

#endif  // ZARVELON_SOURCEHELPER_CORE_SERVICES_H_
