# The tray under Xvfb with a session bus of its own: its menu is read over
# dbusmenu from a StatusNotifierWatcher of the test's.
file(GLOB _launcher_tray_xtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(PENNON_TESTS)
  add_executable(pennon_launcher_tray_tests ${_launcher_tray_xtests})
  target_link_libraries(pennon_launcher_tray_tests PRIVATE pennon_launcher pennon_test_files PkgConfig::WEBKIT
                        PkgConfig::APPINDICATOR GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(pennon_launcher_tray_tests PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME pennon_launcher_tray_tests
           COMMAND xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- $<TARGET_FILE:pennon_launcher_tray_tests>)
  set_tests_properties(pennon_launcher_tray_tests PROPERTIES LABELS pennon_launcher_tray_tests RESOURCE_LOCK x_display
    TIMEOUT 120)
endif()
