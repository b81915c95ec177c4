# The game side under Xvfb with a session bus of its own: the tray's menu read
# over dbusmenu from a StatusNotifierWatcher of the test's, and a real player
# started from a game page on loopback.
file(GLOB _launcher_game_xtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(PENNON_TESTS)
  add_executable(pennon_launcher_game_xtests ${_launcher_game_xtests})
  pennon_test_code(pennon_launcher_game_xtests)
  pennon_unity(pennon_launcher_game_xtests)
  target_link_libraries(pennon_launcher_game_xtests PRIVATE pennon_launcher pennon_test_files PkgConfig::WEBKIT
                        PkgConfig::APPINDICATOR GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(pennon_launcher_game_xtests PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(pennon_launcher_game_xtests pennon)
  target_compile_definitions(pennon_launcher_game_xtests PRIVATE PENNON_EXECUTABLE="$<TARGET_FILE:pennon>"
                             PENNON_DEMO_MOVIE="${PROJECT_SOURCE_DIR}/demo/demo.swf")
  pennon_xvfb_run(_xvfb_1024x768 1024x768x24)
  add_test(NAME pennon_launcher_game_xtests
           COMMAND ${_xvfb_1024x768} $<TARGET_FILE:pennon_launcher_game_xtests>)
  set_tests_properties(pennon_launcher_game_xtests PROPERTIES LABELS pennon_launcher_game_xtests
    TIMEOUT 300)
endif()
