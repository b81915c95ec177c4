# The catalogue's FTL files, compiled into pennon_gui by a generated source,
# and the fuzz target of the FTL parser.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE _pennon_ftl CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.ftl)
set(_pennon_ftl_cpp ${CMAKE_CURRENT_BINARY_DIR}/gen/locale/embedded_ftl.cpp)
add_custom_command(OUTPUT ${_pennon_ftl_cpp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/gen/locale
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/embed_ftl.py ${_pennon_ftl_cpp} ${CMAKE_CURRENT_LIST_DIR}
  DEPENDS ${_pennon_ftl} ${CMAKE_CURRENT_LIST_DIR}/embed_ftl.py
  COMMENT "Embedding the GUI message catalogue")
target_sources(pennon_gui PRIVATE ${_pennon_ftl_cpp})
set_source_files_properties(${_pennon_ftl_cpp} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)

pennon_fuzzer(gui_fuzz_ftl PARSER
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/../fuzz/fuzz_ftl.cpp ${CMAKE_CURRENT_LIST_DIR}/../locale/ftl_parser.cpp
  DEPS pennon_wstr pennon_base CORPUS ${CMAKE_CURRENT_LIST_DIR}/../fuzz/regressions DICT ${CMAKE_CURRENT_LIST_DIR}/../fuzz/ftl.dict)
