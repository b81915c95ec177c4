# The debug windows' saves through the GTK save panel: the window tests' host
# presses the windows' buttons, debug_save_window_test.py answers the panels
# over the accessibility bus and checks the files with outside tools.
if(TARGET pennon_debug_ui_fixtures AND TARGET pennon_harness)
  add_dependencies(pennon_gui_window_tests pennon_debug_ui_fixtures pennon_harness)
  # The AVM1 movie of the debug windows' tests is assembled.
  target_link_libraries(pennon_gui_window_tests PRIVATE pennon_avm1asm)
  pennon_xvfb_run(_xvfb_1280x1024 1280x1024x24)
  add_test(NAME pennon_gui_debug_save_window
           COMMAND ${_xvfb_1280x1024} dbus-run-session -- /usr/bin/python3
                   ${CMAKE_CURRENT_LIST_DIR}/debug_save_window_test.py $<TARGET_FILE:pennon_gui_window_tests>
                   ${PROJECT_BINARY_DIR}/core/debug_ui/fixtures $<TARGET_FILE:pennon_harness>)
  set_tests_properties(pennon_gui_debug_save_window PROPERTIES LABELS pennon_gui_window_tests
    TIMEOUT 300 ENVIRONMENT "${PENNON_OCR_ENV};${PENNON_LSAN_SUPPRESSIONS}")
endif()
