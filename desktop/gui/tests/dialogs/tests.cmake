# The movie's network question in the real player window: a haxe movie's
# sockets, xdotool's clicks and tesseract reading the question back.
if(TARGET pennon_gui_tests AND TARGET pennon)
  set(_dialog_fx_src ${CMAKE_CURRENT_LIST_DIR}/fixtures)
  set(_dialog_fx ${CMAKE_CURRENT_BINARY_DIR}/dialog_fixtures)
  add_custom_command(OUTPUT ${_dialog_fx}/SocketMovie.swf
    COMMAND sh ${_dialog_fx_src}/make.sh ${_dialog_fx}
    DEPENDS ${_dialog_fx_src}/make.sh ${_dialog_fx_src}/SocketMovie.hx
    COMMENT "Compiling the dialogs' test movie with haxe")
  add_custom_target(pennon_gui_dialog_fixtures DEPENDS ${_dialog_fx}/SocketMovie.swf)
  add_dependencies(pennon_gui_tests pennon_gui_dialog_fixtures pennon)
  pennon_xvfb_run(_xvfb_1280x1024 1280x1024x24)
  add_test(NAME pennon_gui_dialog_window
           COMMAND ${_xvfb_1280x1024} python3
                   ${CMAKE_CURRENT_LIST_DIR}/dialog_window_test.py
                   $<TARGET_FILE:pennon> ${_dialog_fx}/SocketMovie.swf)
  set_tests_properties(pennon_gui_dialog_window PROPERTIES LABELS pennon_gui_tests
    TIMEOUT 300 ENVIRONMENT "${PENNON_LSAN_SUPPRESSIONS}")
endif()
