# Tests on a virtual screen with a session bus of their own (pennon_xvfb_run;
# the accessibility bus comes through it), one X display at a time: the
# launcher's windows (tests/window/*_xtest.cpp) and whole launcher processes
# (tests/*_xtest.cpp).
file(GLOB _launcher_xtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/window/*_xtest.cpp)
if(_launcher_xtests AND PENNON_TESTS)
  add_executable(pennon_launcher_window_tests ${_launcher_xtests})
  pennon_test_code(pennon_launcher_window_tests)
  pennon_unity(pennon_launcher_window_tests)
  target_link_libraries(pennon_launcher_window_tests PRIVATE pennon_launcher pennon_reports pennon_test_files
                        PkgConfig::WEBKIT nlohmann_json::nlohmann_json GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(pennon_launcher_window_tests PRIVATE PENNON_LAUNCHER_TEST_DIR="${CMAKE_CURRENT_LIST_DIR}")
  pennon_xvfb_run(_xvfb_1280x1024 1280x1024x24)
  add_test(NAME pennon_launcher_window_tests
           COMMAND ${_xvfb_1280x1024} $<TARGET_FILE:pennon_launcher_window_tests>)
  set_tests_properties(pennon_launcher_window_tests PROPERTIES LABELS pennon_launcher_window_tests
    TIMEOUT 300 ENVIRONMENT "${PENNON_LSAN_SUPPRESSIONS}")
endif()

file(GLOB _launcher_process_xtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_xtest.cpp)
if(_launcher_process_xtests AND PENNON_TESTS)
  add_executable(pennon_launcher_xtests ${_launcher_process_xtests})
  pennon_test_code(pennon_launcher_xtests)
  target_link_libraries(pennon_launcher_xtests PRIVATE pennon_launcher pennon_test_files pennon_test_wait
                        PkgConfig::WEBKIT PkgConfig::APPINDICATOR GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(pennon_launcher_xtests PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(pennon_launcher_xtests pennon)
  target_compile_definitions(pennon_launcher_xtests PRIVATE PENNON_EXECUTABLE="$<TARGET_FILE:pennon>"
                             PENNON_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_test(NAME pennon_launcher_xtests
           COMMAND ${_xvfb_1280x1024} $<TARGET_FILE:pennon_launcher_xtests>)
  set_tests_properties(pennon_launcher_xtests PROPERTIES LABELS pennon_launcher_xtests
    TIMEOUT 300)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/xgame/game_xtests.cmake)
