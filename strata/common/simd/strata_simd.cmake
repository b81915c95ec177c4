# Per-level SIMD sources of the strip rasterizer packages.
#
# strata_simd_sources(<target> LEVEL <fallback|sse42|avx2> SOURCES <files...>)
# compiles the files with that level's instruction-set flags and defines
# STRATA_SIMD_LEVEL (0, 1, 2), which strata/common/simd/vec.hpp turns into the
# per-level namespace name. The files are added to <target>.
function(strata_simd_sources target)
  cmake_parse_arguments(A "" "LEVEL" "SOURCES" ${ARGN})
  if(A_LEVEL STREQUAL "fallback")
    set(_opts "")
    set(_def STRATA_SIMD_LEVEL=0)
  elseif(A_LEVEL STREQUAL "sse42")
    set(_opts -msse4.2 -mpopcnt)
    set(_def STRATA_SIMD_LEVEL=1)
  elseif(A_LEVEL STREQUAL "avx2")
    set(_opts -mavx2 -mfma -mbmi -mbmi2 -mf16c -mlzcnt -mmovbe)
    set(_def STRATA_SIMD_LEVEL=2)
  else()
    message(FATAL_ERROR "strata_simd_sources: unknown level '${A_LEVEL}'")
  endif()
  # No shared precompiled header: it is made without the level's flags, and
  # these files need little of the standard library.
  set_source_files_properties(${A_SOURCES} PROPERTIES
    COMPILE_OPTIONS "${_opts}" COMPILE_DEFINITIONS "${_def}" SKIP_PRECOMPILE_HEADERS ON)
  target_sources(${target} PRIVATE ${A_SOURCES})
endfunction()
