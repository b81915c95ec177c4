#pragma once
// Runs `call` in the namespace of the given SIMD level. For the plain wrappers
// only: the per-level bodies never dispatch.

#define STRATA_AT_LEVEL(level, call)                 \
    switch (level) {                                 \
        case Level::Fallback: fallback::call; break; \
        case Level::Sse42: sse42::call; break;       \
        case Level::Avx2: avx2::call; break;         \
    }
