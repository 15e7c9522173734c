# Linux: the positioner dialog on the Qt backend (offscreen), reached
# through the shipped helper library, with a screenshot under the build
# tree's screenshots folder.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

zv_add_gtest(positioner_qt_smoke_test
  SOURCES positioner_qt_smoke_test.cc
  LIBS zv_platform Qt6::Widgets Qt6::Test)
add_dependencies(positioner_qt_smoke_test Zarvelon_SourceHelper Zarvelon_UiQt
                 positioner_diseqc_recorder)
target_compile_definitions(positioner_qt_smoke_test PRIVATE
  ZV_RECORDER_MODULE="positioner_diseqc_recorder${CMAKE_SHARED_MODULE_SUFFIX}"
  ZV_HELPER_LIBRARY="$<TARGET_FILE_NAME:Zarvelon_SourceHelper>"
  ZV_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots" QT_NO_KEYWORDS)
set_tests_properties(positioner_qt_smoke_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
