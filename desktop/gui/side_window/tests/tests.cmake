# The side window's tests: the placement table alone, and the window itself
# under Xvfb on a 1920-wide screen (the placement depends on it).
file(GLOB _side_xtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_xtest.cpp)
file(GLOB _side_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
if(_side_tests)
  pennon_tests(pennon_side_window_tests SOURCES ${_side_tests} DEPS pennon_gui)
endif()
if(_side_xtests)
  add_executable(pennon_side_window_xtests ${_side_xtests})
  pennon_test_code(pennon_side_window_xtests PLAYER)
  pennon_unity(pennon_side_window_xtests)
  target_link_libraries(pennon_side_window_xtests PRIVATE pennon_window pennon_gui pennon_gui_shown_pixel pennon_headless pennon_test_logs pennon_test_files
                        pennon_swf_builder pennon_vulkan_testlib SDL2::SDL2 X11::X11 GTest::gtest GTest::gtest_main
                        Threads::Threads)
  target_include_directories(pennon_side_window_xtests PRIVATE ${PROJECT_SOURCE_DIR})
  pennon_xvfb_run(_xvfb_1920x1080 1920x1080x24)
  add_test(NAME pennon_side_window_xtests
           COMMAND ${_xvfb_1920x1080} $<TARGET_FILE:pennon_side_window_xtests>)
  set_tests_properties(pennon_side_window_xtests PROPERTIES LABELS pennon_side_window_xtests
    TIMEOUT 300 ENVIRONMENT "SDL_AUDIODRIVER=dummy;${PENNON_LSAN_SUPPRESSIONS}")
endif()
