#pragma once
// Whether the CPU's cores are all of one kind or of different kinds (fast and
// slow), detected once per process: big caches are only spread over threads
// when every core is alike.
#include <string>
#include <string_view>

namespace pennon_render_software::cpus {

struct CoreKinds {
    enum class Kind { One, Different, Unknown };
    Kind kind = Kind::Unknown;
    std::string_view source;  // where the answer came from

    // "cores of one kind, from {}", "cores of different kinds, from {}" or
    // "kinds of core not known".
    std::string describe() const;
};

// What the CPUID instruction says, as plain facts, so the rules can be tested.
struct CpuidFacts {
    bool available = false;
    unsigned max_basic_leaf = 0;
    bool hybrid_flag = false;  // leaf 7.0 EDX bit 15
    bool amd = false;
    unsigned max_extended_leaf = 0;
    bool amd_heterogeneous = false;  // leaf 0x80000026 EAX bit 30
    unsigned family = 0;             // base family + extended family
    unsigned model = 0;              // extended model << 4 | base model
};

CpuidFacts read_cpuid();
// The rules over the facts.
CoreKinds core_kinds_from(const CpuidFacts& facts);
// Detected on first use, then kept.
const CoreKinds& core_kinds();

}  // namespace pennon_render_software::cpus
