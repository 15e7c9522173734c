// File-name patterns as Windows folder listings take them.
#ifndef ZARVELON_PLATFORM_NAME_PATTERN_H_
#define ZARVELON_PLATFORM_NAME_PATTERN_H_

#include <string_view>

namespace zv::plat {

// '*' matches any run of characters, '?' exactly one; letters compare
// without regard to ASCII case. "*.*" matches every name, dot or not, as it
// does on Windows.
bool MatchesNamePattern(std::string_view name, std::string_view pattern);

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_NAME_PATTERN_H_
