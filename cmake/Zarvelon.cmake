# Shared build settings and helpers.

if(WIN32)
  set(ZV_TARGET_OS win32)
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

# Adds every listed subdirectory that has a CMakeLists.txt.
function(zv_add_existing_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Adds every direct subdirectory that has a CMakeLists.txt.
function(zv_add_all_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# zv_add_gtest(name SOURCES a.cc b.cc LIBS x y)
# One test executable, registered with CTest; on the Windows targets CTest
# runs it through CMAKE_CROSSCOMPILING_EMULATOR (Wine).
function(zv_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ZV_GTEST_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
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
