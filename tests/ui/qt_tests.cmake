# The Qt backend: smoke tests on the offscreen platform, the loading of the
# library on the first dialog, and the clean failure without a display.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

set(zv_screenshots ${CMAKE_BINARY_DIR}/screenshots)
zv_add_gtest(ui_qt_smoke_test
  SOURCES qt_smoke_test.cc toolkit_rules.cc toolkit_rules_test.cc
  LIBS Zarvelon_UiQt zv_ui Qt6::Widgets Qt6::Test)
target_compile_definitions(ui_qt_smoke_test PRIVATE ZV_SCREENSHOT_DIR="${zv_screenshots}"
                           QT_NO_KEYWORDS ZV_RULES_QT)
set_tests_properties(ui_qt_smoke_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# Links the loader only: Qt must come in through the helper's dlopen.
zv_add_gtest(ui_qt_loader_test
  SOURCES qt_loader_test.cc
  LIBS zv_ui)
add_dependencies(ui_qt_loader_test Zarvelon_UiQt)
set_tests_properties(ui_qt_loader_test PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
  ENVIRONMENT_MODIFICATION "GTEST_FILTER=set:-NoDisplay.*")
add_test(NAME ui_qt_nodisplay_test COMMAND ui_qt_loader_test --gtest_color=no
         --gtest_filter=NoDisplay.* WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(ui_qt_nodisplay_test PROPERTIES TIMEOUT 120
  ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:;QT_QPA_PLATFORM=unset:")
