# Shared build settings and the helpers every package directory uses.

# ccache with paths taken relative to the source tree and the build folder left
# out of the key, so that a clone in another folder (CI after a session) hits
# the same cache. The sloppiness lets it cache units that use the precompiled
# header (below).
find_program(PENNON_CCACHE ccache)
if(PENNON_CCACHE)
  set(_launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
                   CCACHE_SLOPPINESS=pch_defines,time_macros ${PENNON_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
if(PENNON_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  enable_testing()
endif()

# Coverage and comparison hooks for the fuzz driver. Added here rather than in
# CMAKE_CXX_FLAGS so that CMake's compiler check links without the driver's
# callbacks; the driver itself removes them from its own sources.
option(PENNON_FUZZ_COVERAGE "Instrument code with -fsanitize-coverage=trace-pc,trace-cmp for fuzzing" OFF)
if(PENNON_FUZZ_COVERAGE)
  add_compile_options(-fsanitize-coverage=trace-pc -fsanitize-coverage=trace-cmp)
endif()

# pennon_uninstrumented(TARGET): no coverage or comparison hooks in TARGET's
# own sources (the fuzz driver, and test support that runs outside a fuzz target).
function(pennon_uninstrumented name)
  get_target_property(_opts ${name} COMPILE_OPTIONS)
  if(_opts)
    list(FILTER _opts EXCLUDE REGEX "^-fsanitize-coverage")
    set_target_properties(${name} PROPERTIES COMPILE_OPTIONS "${_opts}")
  endif()
endfunction()

# No contraction: results must not depend on whether the compiler fuses a*b+c.
add_compile_options(-ffp-contract=off -fno-strict-aliasing)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-unused-parameter>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 warns about its own <expected> and <variant> in optimised builds.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-maybe-uninitialized>)
endif()

# Precompiled standard headers (cmake/std_pch.hpp; the tests' also hold
# GoogleTest). Parsing them was a large share of every unit's compile time. One
# donor target compiles each header once and every library or test executable
# reuses it, so a donor must see the same flags as its users: the test donor
# gets the test code's flags. The precompiled file is made through ccache like
# any object, and ccache needs pch_defines and time_macros sloppiness for it.
option(PENNON_PCH "Precompile the standard headers (and GoogleTest for tests)" ON)
if(PENNON_PCH)
  add_library(pennon_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  target_precompile_headers(pennon_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_CURRENT_LIST_DIR}/std_pch.hpp>")
  if(PENNON_TESTS)
    add_library(pennon_pch_tests STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
    target_link_libraries(pennon_pch_tests PRIVATE GTest::gtest)
    target_compile_options(pennon_pch_tests PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
    target_precompile_headers(pennon_pch_tests PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_CURRENT_LIST_DIR}/pch_tests.hpp>")
  endif()
endif()

# pennon_use_pch(TARGET [TESTS]): TARGET's C++ sources include the shared
# precompiled header (the tests' one with TESTS). Sources with their own
# instruction-set flags skip it (strata_simd_sources marks them).
function(pennon_use_pch name)
  if(NOT PENNON_PCH)
    return()
  endif()
  if(ARGN STREQUAL "TESTS")
    target_precompile_headers(${name} REUSE_FROM pennon_pch_tests)
  else()
    target_precompile_headers(${name} REUSE_FROM pennon_pch)
  endif()
endfunction()

# pennon_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# One static library per directory; headers are included from the repository root.
function(pennon_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  pennon_use_pch(${name})
endfunction()

# pennon_test_code(TARGET): TARGET's own sources are test code, built at -O1
# with line tables only when the preset asks for an optimised build with debug
# information. Test code is mostly assertion templates, so -O2 and full debug
# information are the larger part of its compile time and buy little; the
# libraries under test keep the preset's flags.
function(pennon_test_code name)
  target_compile_options(${name} PRIVATE "$<$<CONFIG:RelWithDebInfo>:-O1;-g1>")
  pennon_use_pch(${name} TESTS)
endfunction()

# pennon_tests(NAME SOURCES ... [DEPS ...]): one GoogleTest executable per library.
function(pennon_tests name)
  if(NOT PENNON_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  pennon_test_code(${name})
  # pennon_test_wait: how tests wait for other threads (testlib/wait).
  target_link_libraries(${name} PRIVATE ${A_DEPS} pennon_test_wait GTest::gtest GTest::gtest_main Threads::Threads)
  # Labelled with the executable's name, so that a preset can pick one library's tests.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name}
               ENVIRONMENT "PENNON_SOURCE_DIR=${PROJECT_SOURCE_DIR};PENNON_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# pennon_fuzzer(NAME SOURCES ... [DEPS ...] [CORPUS dir] [DICT file] [SEEDS program args...])
# A fuzz entry point (LLVMFuzzerTestOneInput) linked with testlib's driver. Given
# files it replays them: the kept regression files in CORPUS run as a test, and
# so do the seeds that SEEDS (a program writing seed inputs into the directory
# given after its arguments) makes. Given --fuzz=SECONDS it fuzzes; build with
# the "fuzz" preset for coverage. DICT holds the format's magic values and
# codes. scripts/fuzz.sh finds all three through fuzz-targets/NAME in the build
# tree.
function(pennon_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS;DICT" "SOURCES;DEPS;SEEDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} pennon_fuzz_driver)
  if(PENNON_TESTS AND A_CORPUS AND EXISTS ${A_CORPUS})
    add_test(NAME ${name}.regressions COMMAND ${name} ${A_CORPUS})
  endif()
  set(_seeds "")
  if(A_SEEDS)
    list(POP_FRONT A_SEEDS _program)
    list(JOIN A_SEEDS " " _args)
    set(_seeds "$<TARGET_FILE:${_program}> ${_args}")
    add_dependencies(${name} ${_program})
    if(PENNON_TESTS)
      set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-seeds)
      add_test(NAME ${name}.seeds COMMAND sh -c "\"$1\" \"$2\" \"$3\" && \"$4\" \"$3\"" sh
        $<TARGET_FILE:${_program}> ${_args} ${_dir} $<TARGET_FILE:${name}>)
    endif()
  endif()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzz-targets/${name}
    CONTENT "exe=$<TARGET_FILE:${name}>\ncorpus=${A_CORPUS}\ndict=${A_DICT}\nseeds=${_seeds}\n")
endfunction()

# pennon_shaders(TARGET SOURCES ... [INCLUDES ...]): GLSL 450 shaders compiled to SPIR-V at build
# time by glslangValidator, each checked by spirv-val, and given to TARGET as
# headers "<name>_<stage>.spv.h" holding `const uint32_t <name>_<stage>[]`.
function(pennon_shaders target)
  cmake_parse_arguments(A "" "" "SOURCES;INCLUDES" ${ARGN})
  find_program(PENNON_GLSLANG glslangValidator REQUIRED)
  find_program(PENNON_SPIRV_VAL spirv-val REQUIRED)
  set(_out ${CMAKE_CURRENT_BINARY_DIR}/spirv)
  set(_headers)
  foreach(src IN LISTS A_SOURCES)
    get_filename_component(_name ${src} NAME_WE)
    get_filename_component(_ext ${src} EXT)
    string(SUBSTRING ${_ext} 1 -1 _stage)
    set(_var ${_name}_${_stage})
    set(_spv ${_out}/${_var}.spv)
    set(_hdr ${_out}/${_var}.spv.h)
    add_custom_command(OUTPUT ${_hdr}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
      COMMAND ${PENNON_GLSLANG} -V --target-env vulkan1.3 -o ${_spv} ${src}
      COMMAND ${PENNON_SPIRV_VAL} --target-env vulkan1.3 ${_spv}
      COMMAND ${PENNON_GLSLANG} -V --target-env vulkan1.3 --vn ${_var} -o ${_hdr} ${src}
      DEPENDS ${src} ${A_INCLUDES}
      COMMENT "Compiling and checking ${_name}.${_stage}"
      VERBATIM)
    list(APPEND _headers ${_hdr})
  endforeach()
  add_custom_target(${target}_spirv DEPENDS ${_headers})
  add_dependencies(${target} ${target}_spirv)
  target_include_directories(${target} PRIVATE ${_out})
endfunction()

# pennon_test_fixtures(TESTS NAME SCRIPT path DEFINE macro [DEPENDS files...] [COMMENT text])
# Runs `sh SCRIPT <dir>` once into the build directory's "fixtures" folder (again
# when the script or DEPENDS change) before TESTS is built, and hands the folder
# to the tests as the string macro DEFINE.
function(pennon_test_fixtures tests)
  cmake_parse_arguments(A "" "NAME;SCRIPT;DEFINE;COMMENT" "DEPENDS" ${ARGN})
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/fixtures)
  add_custom_command(OUTPUT ${_dir}/.stamp
    COMMAND sh ${A_SCRIPT} ${_dir}
    COMMAND ${CMAKE_COMMAND} -E touch ${_dir}/.stamp
    DEPENDS ${A_SCRIPT} ${A_DEPENDS}
    COMMENT "${A_COMMENT}")
  add_custom_target(${A_NAME} DEPENDS ${_dir}/.stamp)
  add_dependencies(${tests} ${A_NAME})
  target_compile_definitions(${tests} PRIVATE ${A_DEFINE}="${_dir}")
endfunction()
