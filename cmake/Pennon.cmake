# Shared build settings and the helpers every package directory uses.

# ccache with paths taken relative to the source tree and the build folder left
# out of the key, so that a clone in another folder (CI after a session) hits
# the same cache. The sloppiness lets it cache units that use the precompiled
# header (below). Each unit's lookup hashes every file it includes, and the
# precompiled headers are 90-340 MB: the inode cache keeps a file's hash until
# the file changes, which took a tenth off every unit's time on a miss.
find_program(PENNON_CCACHE ccache)
if(PENNON_CCACHE)
  set(_launcher env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
                   CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_INODECACHE=true ${PENNON_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()

# Compile jobs at once, by memory: a unity unit peaks at up to 1.9 GB, and
# ninja's default of two jobs more than the cores can outgrow the memory of a
# machine with many cores. 1.75 GB a job.
cmake_host_system_information(RESULT _pennon_mem QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR _pennon_compile_jobs "${_pennon_mem} / 1792")
if(_pennon_compile_jobs LESS 1)
  set(_pennon_compile_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS pennon_compile=${_pennon_compile_jobs})
set(CMAKE_JOB_POOL_COMPILE pennon_compile)

# LLVM's linker when it is installed: it links the executables about four
# times faster than the GNU linker, and the linker changes no compiled code.
option(PENNON_LLD "Link with lld when it is installed" ON)
if(PENNON_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld PENNON_HAVE_LLD)
  if(PENNON_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
if(PENNON_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  enable_testing()
  # The leak checker's suppressions of outside libraries, for the environment
  # of tests that open windows, dialogs or fonts (ignored without sanitizers).
  set(PENNON_LSAN_SUPPRESSIONS "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan-suppressions.txt")
endif()

# pennon_xvfb_run(VAR SCREEN): VAR is the command that runs a test on an X
# server of its own (xvfb-run -a) with a screen of SCREEN (WIDTHxHEIGHTxDEPTH).
# -noreset: a server resets when its last client leaves and refuses the
# clients that connect meanwhile. The accessibility bus's helpers connect and
# leave as they start, so a window that opened in that moment found no display.
# The test also has a session bus of its own (dbus-run-session): without one
# the D-Bus library starts a bus by forking the player, whose threads are
# loading the graphics drivers meanwhile, and under the address sanitizer that
# child can wait forever on an allocator lock held by a thread it did not keep.
# The players of these tests start in fresh homes, where the software GPU
# driver would compile its shaders again at every start (a fifth of a start's
# time): they share one driver cache in the build tree, as a desktop's players do.
function(pennon_xvfb_run var screen)
  set(${var} env MESA_SHADER_CACHE_DIR=${PROJECT_BINARY_DIR}/mesa_shader_cache
      xvfb-run -a -s "-screen 0 ${screen} -noreset" dbus-run-session -- PARENT_SCOPE)
endfunction()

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
# GTK's and WebKit's flags carry -pthread, which defines _REENTRANT, and g++
# refuses a precompiled header made without it. Every unit gets it, so that
# theirs share the precompiled headers too (glibc gives it no other meaning).
add_compile_options(-pthread)

# Test code's own flags where the preset asks for an optimised build (see
# pennon_test_code). -Og compiles as fast as -O0 and runs faster. The debug
# level is the preset's: none in the default build (line tables were a twelfth
# of its compile time), the sanitizer presets' own for their reports.
set(PENNON_TEST_CODE_OPTIONS "$<$<CONFIG:RelWithDebInfo>:-Og>")
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-unused-parameter>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 warns about its own <expected> and <variant> in optimised builds.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-maybe-uninitialized>)
  # g++ collects its own heap from 128 MB on; our units hold 0.2-1.9 GB of
  # mostly live template data, so its collections cost a tenth or more of a
  # unit's compile time and free little. From 4 GB on only, none of our units
  # collects: from 256 MB on a unit still spent 2-9 % of its time collecting
  # and peaked only 0-13 % lower. The objects are the same, byte for byte.
  add_compile_options(--param=ggc-min-expand=200 --param=ggc-min-heapsize=4194304)
endif()

# Precompiled standard headers (cmake/std_pch.hpp; the tests' also hold
# GoogleTest). Parsing them was a large share of every unit's compile time. One
# donor target compiles each header once and every library or test executable
# reuses it, so a donor must see the same flags as its users: the test donor
# gets the test code's flags. The two standard donors' precompiled files are
# made through ccache like any object, and ccache needs pch_defines and
# time_macros sloppiness for them. The other donors are compiled without ccache, each time: a fresh clone was once
# handed another donor's precompiled file from the cache, which g++ took and
# then spent 19 GB on a single unit. A precompiled file also names the headers
# it was made from by absolute path, so one holding the player's headers must
# never come from another clone's build.
option(PENNON_PCH "Precompile the standard headers (GoogleTest for tests, the player's headers where most units include them)" ON)
function(pennon_pch_donor name)
  set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "")
endfunction()
if(PENNON_PCH)
  add_library(pennon_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  target_precompile_headers(pennon_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_CURRENT_LIST_DIR}/std_pch.hpp>")
  # Libraries whose units nearly all include the player's headers (PLAYER
  # below) parsed them in every unit. The donor takes only include paths, so
  # that the display list's and timelines' libraries can take it as well.
  add_library(pennon_pch_player STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  pennon_pch_donor(pennon_pch_player)
  target_include_directories(pennon_pch_player PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(pennon_pch_player PRIVATE fmt::fmt spdlog::spdlog)
  target_precompile_headers(pennon_pch_player PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_CURRENT_LIST_DIR}/pch_player.hpp>")
  # Test code without GoogleTest (the fuzz entry points), at the test code's flags.
  add_library(pennon_pch_test_code STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  pennon_pch_donor(pennon_pch_test_code)
  target_compile_options(pennon_pch_test_code PRIVATE "${PENNON_TEST_CODE_OPTIONS}")
  target_precompile_headers(pennon_pch_test_code PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_CURRENT_LIST_DIR}/std_pch.hpp>")
  if(PENNON_TESTS)
    add_library(pennon_pch_tests STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
    target_link_libraries(pennon_pch_tests PRIVATE GTest::gtest)
    target_compile_options(pennon_pch_tests PRIVATE "${PENNON_TEST_CODE_OPTIONS}")
    target_precompile_headers(pennon_pch_tests PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_CURRENT_LIST_DIR}/pch_tests.hpp>")
    # Tests that run a whole headless player (timelines, display list, render
    # of the display list, desktop input) spent about half of each unit parsing
    # the player's headers: those executables share one more header with them.
    add_library(pennon_pch_player_tests STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
    pennon_pch_donor(pennon_pch_player_tests)
    target_link_libraries(pennon_pch_player_tests PRIVATE GTest::gtest pennon_timeline pennon_swf_builder
                                                          pennon_test_logs)
    target_compile_options(pennon_pch_player_tests PRIVATE "${PENNON_TEST_CODE_OPTIONS}")
    target_precompile_headers(pennon_pch_player_tests PRIVATE
                              "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_CURRENT_LIST_DIR}/pch_player_tests.hpp>")
  endif()
endif()

# pennon_use_pch(TARGET [PLAYER|TESTS|PLAYER_TESTS|TEST_CODE]): TARGET's C++
# sources include a shared precompiled header: the standard one, or with
# PLAYER the player's headers too, with TESTS the tests' one, with PLAYER_TESTS
# the tests' one with the player's headers, with TEST_CODE the standard one at
# the test code's flags. Sources with their own instruction-set flags skip it
# (strata_simd_sources marks them).
function(pennon_use_pch name)
  if(NOT PENNON_PCH)
    return()
  endif()
  if(ARGN STREQUAL "TESTS")
    target_precompile_headers(${name} REUSE_FROM pennon_pch_tests)
  elseif(ARGN STREQUAL "PLAYER_TESTS")
    target_precompile_headers(${name} REUSE_FROM pennon_pch_player_tests)
  elseif(ARGN STREQUAL "PLAYER")
    target_precompile_headers(${name} REUSE_FROM pennon_pch_player)
  elseif(ARGN STREQUAL "TEST_CODE")
    target_precompile_headers(${name} REUSE_FROM pennon_pch_test_code)
  else()
    target_precompile_headers(${name} REUSE_FROM pennon_pch)
  endif()
endfunction()

# Unity builds: a library's or test executable's sources are compiled up to
# thirty-two to a unit, so the headers they share are parsed and their templates
# instantiated once per unit instead of once per file (about half the compiler
# time of a clean build; units of 32 instead of 16 took another 9 % off, for
# about 0.1 GB more at the largest unit's peak). The units are the groups of
# cmake/unity_groups.txt, which scripts/unity-groups.py makes so that no two
# files of a group clash (a helper of one name in anonymous namespaces, an
# unqualified call an earlier file's internal helper would catch, a macro one
# file leaves defined). A
# source it does not list yet (a new one) is compiled alone until the script
# runs again; cmake/unity_alone.txt holds the files kept alone by hand. The
# sanitizer presets build without it, which also checks that every file
# includes what it uses.
option(PENNON_UNITY "Compile each target's sources in groups (unity build)" ON)
function(pennon_unity name)
  if(PENNON_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    set_property(GLOBAL APPEND PROPERTY PENNON_UNITY_TARGETS ${name})
  endif()
endfunction()

# pennon_unity_groups(): run once every target is made. Gives the sources their
# groups from cmake/unity_groups.txt, except the files of cmake/unity_alone.txt
# and sources with flags of their own (SKIP_UNITY_BUILD_INCLUSION), and writes
# each target's groupable sources to unity_sources/ in the build tree for
# scripts/unity-groups.py. A unit includes its files in the target's source
# order, so the files of each group swap places among themselves until they
# come in the order the groups file lists them (a using-directive reaches only
# the files after it).
function(pennon_unity_groups)
  if(NOT PENNON_UNITY)
    return()
  endif()
  set(_alone_list ${PROJECT_SOURCE_DIR}/cmake/unity_alone.txt)
  set(_groups_list ${PROJECT_SOURCE_DIR}/cmake/unity_groups.txt)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_alone_list} ${_groups_list})
  file(STRINGS ${_alone_list} _alone REGEX "^[^#]")
  list(TRANSFORM _alone STRIP)
  file(STRINGS ${_groups_list} _lines REGEX "^[^#]")
  set(_rank 0)
  foreach(_line IN LISTS _lines)
    string(REPLACE " " ";" _f "${_line}")
    list(GET _f 0 _target)
    list(GET _f 1 _path)
    list(GET _f 2 _group)
    set(_group_of_${_target}_${_path} ${_group})
    set(_rank_of_${_target}_${_path} ${_rank})
    math(EXPR _rank "${_rank} + 1")
  endforeach()
  get_property(_targets GLOBAL PROPERTY PENNON_UNITY_TARGETS)
  file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/unity_sources)
  foreach(_target IN LISTS _targets)
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_dir ${_target} SOURCE_DIR)
    get_target_property(_bin ${_target} BINARY_DIR)
    set(_listed)
    set(_grouped)
    set(_slots)
    foreach(_src IN LISTS _sources)
      if(NOT _src MATCHES "\\.(cpp|cc|cxx)$")
        list(APPEND _slots "-")
        continue()
      endif()
      if(IS_ABSOLUTE ${_src})
        set(_full ${_src})
      elseif(EXISTS ${_dir}/${_src})
        set(_full ${_dir}/${_src})
      else()
        set(_full ${_bin}/${_src})
      endif()
      get_source_file_property(_skip ${_full} TARGET_DIRECTORY ${_target} SKIP_UNITY_BUILD_INCLUSION)
      if(_skip)
        list(APPEND _slots "-")
        continue()
      endif()
      string(FIND ${_full} "${CMAKE_BINARY_DIR}/" _in_build)
      if(_in_build EQUAL 0)
        file(RELATIVE_PATH _rel ${CMAKE_BINARY_DIR} ${_full})
        set(_rel "build:${_rel}")
      else()
        file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR} ${_full})
      endif()
      if(_rel IN_LIST _alone)
        list(APPEND _slots "-")
        continue()
      endif()
      list(APPEND _listed "${_rel} ${_full}")
      if(DEFINED _group_of_${_target}_${_rel})
        set(_g ${_group_of_${_target}_${_rel}})
        set_source_files_properties(${_full} TARGET_DIRECTORY ${_target} PROPERTIES UNITY_GROUP ${_g})
        list(APPEND _slots ${_g})
        list(APPEND _grouped ${_g})
        list(APPEND _members_${_g} "${_rank_of_${_target}_${_rel}}|${_src}")
      else()
        list(APPEND _slots "-")
      endif()
    endforeach()
    # Each group's slots in the source list, filled with its files in rank order.
    list(REMOVE_DUPLICATES _grouped)
    foreach(_g IN LISTS _grouped)
      list(SORT _members_${_g} COMPARE NATURAL)
    endforeach()
    set(_ordered)
    foreach(_src _slot IN ZIP_LISTS _sources _slots)
      if(_slot STREQUAL "-")
        list(APPEND _ordered ${_src})
      else()
        list(POP_FRONT _members_${_slot} _member)
        string(REGEX REPLACE "^[0-9]+\\|" "" _member "${_member}")
        list(APPEND _ordered ${_member})
      endif()
    endforeach()
    foreach(_g IN LISTS _grouped)
      unset(_members_${_g})
    endforeach()
    if(_grouped)
      set_property(TARGET ${_target} PROPERTY SOURCES ${_ordered})
    endif()
    list(JOIN _listed "\n" _text)
    # First the directory the target is made in: a source's group is a
    # property of that directory.
    file(WRITE ${CMAKE_BINARY_DIR}/unity_sources/${_target}.txt "directory ${_dir}\n${_text}\n")
  endforeach()
endfunction()

# pennon_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...] [PLAYER])
# One static library per directory; headers are included from the repository
# root. PLAYER: most of its units include the player's headers (the
# precompiled header with them).
function(pennon_library name)
  cmake_parse_arguments(A "PLAYER" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  if(A_PLAYER)
    pennon_use_pch(${name} PLAYER)
  else()
    pennon_use_pch(${name})
  endif()
  pennon_unity(${name})
endfunction()

# pennon_test_code(TARGET [PLAYER]): TARGET's own sources are test code, built at -Og
# when the preset asks for an optimised build. Test code is mostly assertion
# templates, so -O2 is the larger part of its compile time and buys little; the
# libraries under test keep the preset's flags. PLAYER: nearly every source
# runs a headless player (precompiled player headers).
function(pennon_test_code name)
  target_compile_options(${name} PRIVATE "${PENNON_TEST_CODE_OPTIONS}")
  if(ARGN STREQUAL "PLAYER")
    pennon_use_pch(${name} PLAYER_TESTS)
  else()
    pennon_use_pch(${name} TESTS)
  endif()
endfunction()

# pennon_tests(NAME SOURCES ... [DEPS ...] [PLAYER] [TIMEOUT seconds]): one
# GoogleTest executable per library; PLAYER as in pennon_test_code; TIMEOUT
# for binaries whose tests draw many frames on the software GPU driver.
function(pennon_tests name)
  if(NOT PENNON_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "PLAYER" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  pennon_unity(${name})
  if(A_PLAYER)
    pennon_test_code(${name} PLAYER)
  else()
    pennon_test_code(${name})
  endif()
  # pennon_test_wait: how tests wait for other threads (testlib/wait).
  target_link_libraries(${name} PRIVATE ${A_DEPS} pennon_test_wait GTest::gtest GTest::gtest_main Threads::Threads)
  # Labelled with the executable's name, so that a preset can pick one library's tests.
  set(_timeout)
  if(A_TIMEOUT)
    set(_timeout TIMEOUT ${A_TIMEOUT})
  endif()
  # One ENVIRONMENT entry only: discovery splits a list value into separate
  # properties, so a second entry would be lost.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name} ${_timeout}
               ENVIRONMENT "PENNON_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# pennon_fuzzer(NAME SOURCES ... [DEPS ...] [CORPUS dir] [DICT file] [SEEDS program args...] [PARSER])
# A fuzz entry point (LLVMFuzzerTestOneInput) linked with testlib's driver. Given
# files it replays them: the kept regression files in CORPUS run as a test, and
# so do the seeds that SEEDS (a program writing seed inputs into the directory
# given after its arguments) makes. Given --fuzz=SECONDS it fuzzes; build with
# the "fuzz" preset for coverage. DICT holds the format's magic values and
# codes. PARSER marks a target of a format parser with a small build (it pulls
# in no player core): `scripts/fuzz.sh --parsers`, the brief fuzzing of ./test,
# builds and runs only those. scripts/fuzz.sh finds all of it through
# fuzz-targets/NAME in the build tree.
function(pennon_fuzzer name)
  cmake_parse_arguments(A "PARSER" "CORPUS;DICT" "SOURCES;DEPS;SEEDS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  # Test code in an optimised build, as pennon_test_code gives
  # (the fuzz preset builds everything so).
  target_compile_options(${name} PRIVATE "${PENNON_TEST_CODE_OPTIONS}")
  pennon_use_pch(${name} TEST_CODE)
  target_link_libraries(${name} PRIVATE ${A_DEPS} pennon_fuzz_driver)
  set_property(GLOBAL APPEND PROPERTY PENNON_FUZZ_EXECUTABLES ${name})
  if(PENNON_TESTS AND A_CORPUS AND EXISTS ${A_CORPUS})
    add_test(NAME ${name}.regressions COMMAND ${name} ${A_CORPUS})
  endif()
  set(_seeds "")
  if(A_SEEDS)
    list(POP_FRONT A_SEEDS _program)
    list(JOIN A_SEEDS " " _args)
    set(_seeds "$<TARGET_FILE:${_program}> ${_args}")
    add_dependencies(${name} ${_program})
    set_property(GLOBAL APPEND PROPERTY PENNON_FUZZ_EXECUTABLES ${_program})
    if(PENNON_TESTS)
      set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-seeds)
      add_test(NAME ${name}.seeds COMMAND sh -c "\"$1\" \"$2\" \"$3\" && \"$4\" \"$3\"" sh
        $<TARGET_FILE:${_program}> ${_args} ${_dir} $<TARGET_FILE:${name}>)
    endif()
  endif()
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzz-targets/${name}
    CONTENT "exe=$<TARGET_FILE:${name}>\ncorpus=${A_CORPUS}\ndict=${A_DICT}\nseeds=${_seeds}\nparser=${A_PARSER}\n")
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

# pennon_fuzz_build_only_fuzzers(): in a coverage build only the fuzz targets
# and their seed programs link (the driver defines the coverage callbacks), so
# every other executable leaves the default target there; `pennon_fuzzers`
# (the fuzz preset's build target) is every fuzz target and what it needs.
function(pennon_fuzz_build_only_fuzzers)
  if(NOT PENNON_FUZZ_COVERAGE)
    return()
  endif()
  get_property(_keep GLOBAL PROPERTY PENNON_FUZZ_EXECUTABLES)
  add_custom_target(pennon_fuzzers)
  if(_keep)
    add_dependencies(pennon_fuzzers ${_keep})
  endif()
  set(_pending ${PROJECT_SOURCE_DIR})
  while(_pending)
    list(POP_FRONT _pending _dir)
    get_property(_subdirs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _pending ${_subdirs})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t IN LISTS _targets)
      get_target_property(_type ${_t} TYPE)
      if(_type STREQUAL "EXECUTABLE" AND NOT _t IN_LIST _keep)
        set_target_properties(${_t} PROPERTIES EXCLUDE_FROM_ALL TRUE)
      endif()
    endforeach()
  endwhile()
endfunction()

# pennon_shared_fixtures(NAME SCRIPT script OUTPUTS files... [DEPENDS files...] [COMMENT text])
# A fixture script whose outputs several test executables use: the first call
# makes the target NAME, which runs `SCRIPT <dir>` once into
# <build>/fixtures/NAME (again when the script or DEPENDS change); every call
# sets NAME_DIR in the caller's scope. Users add_dependencies() on NAME.
function(pennon_shared_fixtures name)
  cmake_parse_arguments(A "" "SCRIPT;COMMENT" "OUTPUTS;DEPENDS" ${ARGN})
  set(_dir ${PROJECT_BINARY_DIR}/fixtures/${name})
  set(${name}_DIR ${_dir} PARENT_SCOPE)
  if(TARGET ${name})
    return()
  endif()
  list(TRANSFORM A_OUTPUTS PREPEND ${_dir}/ OUTPUT_VARIABLE _outputs)
  add_custom_command(OUTPUT ${_outputs}
    COMMAND ${A_SCRIPT} ${_dir}
    DEPENDS ${A_SCRIPT} ${A_DEPENDS}
    COMMENT "${A_COMMENT}")
  add_custom_target(${name} DEPENDS ${_outputs})
endfunction()

# The two haxe fixture sets several test executables share: the SWF package's
# movies with embedded assets (swf/tests/fixtures) and the ActionScript 3 test
# movies (swf/avm2/tests/fixtures). Each sets <name>_DIR.
macro(pennon_swf_fixtures)
  set(_swf_fx_src ${PROJECT_SOURCE_DIR}/swf/tests/fixtures)
  pennon_shared_fixtures(swf_fixtures SCRIPT ${_swf_fx_src}/make.sh OUTPUTS expect.txt
    DEPENDS ${_swf_fx_src}/Assets.hx ${_swf_fx_src}/meta.xml
    COMMENT "Making SWF fixtures with haxe and ffmpeg")
endmacro()
macro(pennon_abc_movie_fixtures)
  set(_abc_fx_src ${PROJECT_SOURCE_DIR}/swf/avm2/tests/fixtures)
  file(GLOB _abc_fx_programs CONFIGURE_DEPENDS ${_abc_fx_src}/*.hx)
  pennon_shared_fixtures(abc_movie_fixtures SCRIPT ${_abc_fx_src}/make.sh
    OUTPUTS Classes.swf Closures.swf Exceptions.swf ExceptionsDebug.swf Generics.swf Big.swf
    DEPENDS ${_abc_fx_programs}
    COMMENT "Compiling the ActionScript 3 test movies with haxe")
endmacro()
