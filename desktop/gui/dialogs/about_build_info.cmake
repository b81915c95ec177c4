# The about window's build facts, in a source of their own outside the unity
# groups, so that a new build time recompiles only it.
string(TIMESTAMP PENNON_BUILD_TIME "%Y-%m-%dT%H:%M:%S.%f000Z" UTC)
execute_process(COMMAND git rev-parse HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE PENNON_ABOUT_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
execute_process(COMMAND git log -1 --format=%cI WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                OUTPUT_VARIABLE PENNON_COMMIT_TIME OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT PENNON_ABOUT_COMMIT)
  set(PENNON_ABOUT_COMMIT "0000000000000000000000000000000000000000")
  set(PENNON_COMMIT_TIME "1970-01-01T00:00:00Z")
endif()
set(PENNON_RELEASE_CHANNEL "local" CACHE STRING "The release channel the about window names")
set(PENNON_BUILD_FEATURES "default" CACHE STRING "The optional components the about window lists, comma-separated")
set(PENNON_LICENSES_URL "" CACHE STRING "The web page of the licence texts the about window links to")
set(_about_info ${CMAKE_CURRENT_BINARY_DIR}/gen/about_build_info.cpp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/about_build_info.cpp.in ${_about_info} @ONLY)
target_sources(pennon_gui PRIVATE ${_about_info})
set_source_files_properties(${_about_info} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
