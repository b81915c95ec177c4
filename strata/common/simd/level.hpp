#pragma once
// SIMD levels of the strip rasterizer and their run-time detection.
//
// How per-level code is organised (binding for strata_common and strata_cpu):
//
// * Every routine that has a body per level lives in its own source files, one
//   per level, named <name>_fallback.cpp, <name>_sse42.cpp and <name>_avx2.cpp.
//   Usually each is two lines that include one shared body (<name>_body.inc).
//   CMake adds them with
//     include(${PROJECT_SOURCE_DIR}/strata/common/simd/strata_simd.cmake)
//     strata_simd_sources(<target> LEVEL avx2 SOURCES foo_avx2.cpp)
//   which sets the level's flags (avx2: -mavx2 -mfma -mbmi -mbmi2 -mf16c -mlzcnt
//   -mmovbe; sse42: -msse4.2 -mpopcnt; fallback: none) and STRATA_SIMD_LEVEL.
// * Everything a per-level file defines is inside the namespace
//   <package>::STRATA_LEVEL_NS (strata_common::avx2, strata_cpu::sse42, ...);
//   strata/common/simd/vec.hpp defines the macro and the vector types in
//   strata_common::STRATA_LEVEL_NS.
// * A per-level file must not instantiate anything that could be emitted as a
//   weak symbol outside that namespace: no std containers, no <algorithm>, no
//   <cmath> wrappers (use __builtin_sqrtf etc. or the helpers of vec.hpp), no
//   inline member functions of outside types. It works on raw pointers and
//   sizes; the caller (plain code) sizes the buffers first. Otherwise the linker
//   could keep an AVX2-compiled copy of a shared inline function for everyone.
//   The test "strata_common.simd_symbols" checks every per-level object file.
// * Dispatch is a switch on Level in plain code (compiled without level flags),
//   calling fallback::f, sse42::f or avx2::f. Levels a CPU lacks are never
//   entered: callers take the level from detect() or pass a level for which
//   supported() is true.
// * Results are identical at every level, bit for bit, except where a routine
//   uses madd() (fused at AVX2 only). Fallback and SSE4.2 always agree.
#include <cstdint>
#include <span>
#include <string_view>

namespace strata_common::simd {

// One byte: 0 fallback, 1 SSE4.2, 2 AVX2 (with FMA, BMI1, BMI2, F16C, LZCNT, MOVBE).
enum class Level : std::uint8_t { Fallback = 0, Sse42 = 1, Avx2 = 2 };

// The best level of this processor, detected once per process.
Level detect();

// Whether this processor can run code of the level.
bool supported(Level level);

// Every level this processor can run, lowest first (always starts with Fallback).
std::span<const Level> supported_levels();

std::string_view name(Level level);

}  // namespace strata_common::simd
