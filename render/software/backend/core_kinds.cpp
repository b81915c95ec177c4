/*
 * Reads a few CPUID fields into plain facts, judges them by fixed rules and keeps the verdict for
 * the life of the process. Reading and judging are separate steps, so the rules also work on facts
 * filled in by hand. On builds for other than x86 the facts keep their defaults, and the verdict
 * is Unknown.
 */
#include "render/software/backend/core_kinds.hpp"

#include <fmt/format.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace pennon_render_software::cpus {

std::string CoreKinds::describe() const {
    switch (kind) {
        case Kind::One: return fmt::format("cores of one kind, from {}", source);
        case Kind::Different: return fmt::format("cores of different kinds, from {}", source);
        case Kind::Unknown: break;
    }
    return "kinds of core not known";
}

CpuidFacts read_cpuid() {
    CpuidFacts f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d)) return f;
    f.available = true;
    f.max_basic_leaf = a;
    // "AuthenticAMD" in EBX, EDX, ECX.
    f.amd = b == 0x68747541 && d == 0x69746e65 && c == 0x444d4163;
    // Intel CPUs answer a leaf past their highest with that highest leaf's data, so an unguarded
    // read could take the hybrid flag from unrelated bits.
    if (f.max_basic_leaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        f.hybrid_flag = (d >> 15) & 1;
    }
    __cpuid(1, a, b, c, d);
    const unsigned base_family = (a >> 8) & 0xF, ext_family = (a >> 20) & 0xFF;
    const unsigned base_model = (a >> 4) & 0xF, ext_model = (a >> 16) & 0xF;
    // The extended family counts only beside a base of 0xF: 0xF + 0xA gives 0x19. For the model,
    // extended 7 and base 8 give 0x78.
    f.family = base_family == 0xF ? base_family + ext_family : base_family;
    f.model = base_family == 0xF || base_family == 0x6 ? (ext_model << 4) | base_model : base_model;
    __cpuid(0x80000000, a, b, c, d);
    f.max_extended_leaf = a;
    if (f.amd && f.max_extended_leaf >= 0x80000026) {
        __cpuid_count(0x80000026, 0, a, b, c, d);
        f.amd_heterogeneous = (a >> 30) & 1;
    }
#endif
    return f;
}

CoreKinds core_kinds_from(const CpuidFacts& f) {
    using Kind = CoreKinds::Kind;
    if (!f.available) return {Kind::Unknown, {}};
    if (f.max_basic_leaf > 6 && f.hybrid_flag) return {Kind::Different, "the CPUID hybrid flag"};
    if (f.amd && f.max_extended_leaf >= 0x80000026 && f.amd_heterogeneous) {
        return {Kind::Different, "AMD's heterogeneous-cores flag"};
    }
    // Catches these models when the leaf 0x80000026 flag is absent or clear.
    if (f.amd && f.family == 0x19 && f.model >= 0x78 && f.model <= 0x7F) {
        return {Kind::Different, "an AMD chip with Zen 4 and Zen 4c cores (family 19h, model 78h-7Fh)"};
    }
    // Linux has no performance-level count to ask; CPUID is the whole answer.
    return {Kind::One, "CPUID"};
}

const CoreKinds& core_kinds() {
    static const CoreKinds kinds = core_kinds_from(read_cpuid());
    return kinds;
}

}  // namespace pennon_render_software::cpus
