# The debug windows for AS3, movie list and Elements panels in the window
# tests' host, over the debug windows' haxe movies, read with OCR.
if(TARGET pennon_gui_window_tests AND TARGET pennon_debug_ui_fixtures)
  add_dependencies(pennon_gui_window_tests pennon_debug_ui_fixtures)
  target_compile_definitions(pennon_gui_window_tests PRIVATE
                             DEBUG_UI_FIXTURES="${PROJECT_BINARY_DIR}/core/debug_ui/fixtures")
  # In three parts that go side by side; the last takes every suite the
  # first two leave.
  pennon_xvfb_run(_xvfb_1280x1024 1280x1024x24)
  add_test(NAME pennon_gui_debug_screen_layout_host
           COMMAND ${_xvfb_1280x1024} $<TARGET_FILE:pennon_gui_window_tests>
                   --gtest_filter=DebugOnScreenLayoutFonts.*)
  add_test(NAME pennon_gui_debug_screen_classes_host
           COMMAND ${_xvfb_1280x1024} $<TARGET_FILE:pennon_gui_window_tests>
                   --gtest_filter=DebugOnScreenClasses.*)
  add_test(NAME pennon_gui_debug_screen_host
           COMMAND ${_xvfb_1280x1024} $<TARGET_FILE:pennon_gui_window_tests>
                   --gtest_filter=DebugOnScreen*-DebugOnScreenLayoutFonts.*:DebugOnScreenClasses.*)
  # Its screens are read enlarged as well when a reading misses: more time.
  set_tests_properties(pennon_gui_debug_screen_layout_host pennon_gui_debug_screen_classes_host
    pennon_gui_debug_screen_host PROPERTIES LABELS pennon_gui_window_tests
    TIMEOUT 600
    ENVIRONMENT "${PENNON_OCR_ENV};PENNON_SOURCE_DIR=${PROJECT_SOURCE_DIR};SDL_AUDIODRIVER=dummy;${PENNON_LSAN_SUPPRESSIONS}")
endif()
