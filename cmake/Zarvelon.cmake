# Shared build settings and helpers.

if(WIN32)
  set(ZV_TARGET_OS win32)
  enable_language(RC)
  # Bare Windows: no compiler runtime DLLs next to our files.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
else()
  set(ZV_TARGET_OS posix)
endif()

add_compile_options(-Wall -Wextra -Werror)

if(ZV_SANITIZE)
  add_compile_options(-fsanitize=${ZV_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${ZV_SANITIZE})
endif()

# A fuzzing build instruments everything for coverage; only the fuzz
# targets link libFuzzer's main.
if(ZV_BUILD_FUZZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# GoogleTest: Debian's package natively; built from Debian's sources
# (/usr/src/googletest) for the mingw targets.
if(CMAKE_CROSSCOMPILING)
  if(NOT TARGET gtest)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endif()
  set(ZV_GTEST_LIBS gtest gmock gtest_main)
else()
  find_package(GTest REQUIRED)
  set(ZV_GTEST_LIBS GTest::gtest GTest::gmock GTest::gtest_main)
endif()

# The source tree and the public headers, the two include folders of every
# target, set once: the lowest parts (zv_platform, zv_tsgen) carry them to
# everything that links them, and the few targets that link neither take
# zv_headers themselves.
add_library(zv_headers INTERFACE)
target_include_directories(zv_headers INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include
                           ${CMAKE_BINARY_DIR}/generated/include)

# The one project version (project() in the top CMakeLists.txt), for the
# helper's version export, the host's --version, the Windows version
# resources and the packages.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/include/zarvelon/version.h @ONLY CONTENT
"/* Made by the build from the project's version; edit it in CMakeLists.txt. */
#ifndef ZARVELON_VERSION_H_
#define ZARVELON_VERSION_H_

#define ZARVELON_VERSION_MAJOR @PROJECT_VERSION_MAJOR@
#define ZARVELON_VERSION_MINOR @PROJECT_VERSION_MINOR@
#define ZARVELON_VERSION_BUILD @PROJECT_VERSION_PATCH@
#define ZARVELON_VERSION_TEXT \"@PROJECT_VERSION@\"

#endif /* ZARVELON_VERSION_H_ */
")

# zv_add_version_resource(target "description")
# Windows: the file's version resource (version, product, description,
# original file name). Elsewhere nothing.
function(zv_add_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  set(zv_file_type VFT_DLL)
  set(suffix .dll)
  if(type STREQUAL "EXECUTABLE")
    set(zv_file_type VFT_APP)
    set(suffix .exe)
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(zv_file_name ${output_name}${suffix})
  set(zv_description "${description}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# Test sources spend most of their compile time in GoogleTest, the standard
# library and Qt: one precompiled header per kind of test (Qt or not), built
# once per tree, serves every test executable. The carriers are executables
# so their code model is the tests' own (-fPIE; Qt's tests -fPIC), made on
# first use, when Qt has been found. GCC only (native and mingw-w64).
set(zv_test_pch_headers
  <gtest/gtest.h> <algorithm> <atomic> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <functional> <map> <memory> <mutex> <string> <thread> <vector>)
function(zv_test_pch_carrier carrier qt)
  if(TARGET ${carrier})
    return()
  endif()
  add_executable(${carrier} ${PROJECT_SOURCE_DIR}/tests/test_pch.cc)
  # Not a program anyone runs: kept out of bin/.
  set_target_properties(${carrier} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/pch)
  target_link_libraries(${carrier} PRIVATE ${ZV_GTEST_LIBS})
  if(qt)
    # Every Qt test builds with QT_NO_KEYWORDS. QTest stays out: it tests a
    # macro whose value differs per test folder.
    target_link_libraries(${carrier} PRIVATE Qt6::Widgets)
    target_compile_definitions(${carrier} PRIVATE QT_NO_KEYWORDS)
    target_precompile_headers(${carrier} PRIVATE ${zv_test_pch_headers} <QtWidgets>)
  else()
    target_precompile_headers(${carrier} PRIVATE ${zv_test_pch_headers})
  endif()
endfunction()

# zv_add_gtest(name SOURCES a.cc b.cc LIBS x y)
# One test executable, registered with CTest; on the Windows targets CTest
# runs it through CMAKE_CROSSCOMPILING_EMULATOR (Wine).
function(zv_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zv_headers ${ZV_GTEST_LIBS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT ZV_NO_TEST_PCH)
    if("Qt6::Widgets" IN_LIST ARG_LIBS)
      set(carrier zv_test_pch_qt)
      zv_test_pch_carrier(${carrier} ON)
    else()
      set(carrier zv_test_pch)
      zv_test_pch_carrier(${carrier} OFF)
    endif()
    target_precompile_headers(${name} REUSE_FROM ${carrier})
    # GCC 12 loses the system-header mark of inlined library code read from a
    # precompiled header and then reports std::string's own copies as out of
    # bounds; the libraries themselves keep these warnings.
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                           -Wno-stringop-overread)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # The Win32 smoke tests drive real windows on one display: run at the same
  # time they take the focus from each other.
  if(name MATCHES "win32_smoke_test$")
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK zv_display)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Plugins.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/HelperExports.cmake)
