# The package tests: built packages installed and run as a user would, on a
# plain build of each target (the sanitizer and fuzz builds make no packages).
if(ZV_SANITIZE OR ZV_BUILD_FUZZERS)
  return()
endif()
if(WIN32)
  add_test(NAME packaging_windows_test
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/windows_test.sh ${CMAKE_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR} ${zv_arch})
  set_tests_properties(packaging_windows_test PROPERTIES TIMEOUT 900)
else()
  add_test(NAME packaging_deb_test
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/deb_test.sh ${CMAKE_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR})
  set_tests_properties(packaging_deb_test PROPERTIES TIMEOUT 900)
endif()
