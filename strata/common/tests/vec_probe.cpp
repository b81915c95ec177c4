/*
 * Forwards a probe run to the run_probe in the namespace of the requested level; the three
 * declarations must keep the signature of their definitions.
 */
#include "vec_probe.hpp"

namespace strata_common {
namespace fallback {
void run_probe(const test::ProbeIn&, test::ProbeOut&);
}
namespace sse42 {
void run_probe(const test::ProbeIn&, test::ProbeOut&);
}
namespace avx2 {
void run_probe(const test::ProbeIn&, test::ProbeOut&);
}

// Without a default case, a new level needs its own line here.
void test::run_probe(simd::Level level, const ProbeIn& in, ProbeOut& out) {
    switch (level) {
        case simd::Level::Fallback: return fallback::run_probe(in, out);
        case simd::Level::Sse42: return sse42::run_probe(in, out);
        case simd::Level::Avx2: return avx2::run_probe(in, out);
    }
}
}  // namespace strata_common
