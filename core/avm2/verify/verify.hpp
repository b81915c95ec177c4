#pragma once
// Verification of one method body: decoding the reachable code, checking it,
// translating it into ops (op.hpp), then the type-aware pass and the clean-up
// passes. Until activations exist, what verification reads of the running
// machine is given in a `VerifyEnv`.
#include <cstdint>
#include <vector>

#include "core/avm2/class.hpp"
#include "core/avm2/domain.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/verify/op.hpp"

namespace pennon_core::avm2 {
struct ClassObjectData;
}

namespace pennon_core::avm2::verify {

// The classes the analysis consults, found by name in the builtin domain
// (null where the domain lacks one: such values stay unknown).
struct SystemClasses {
    Class object, int_, uint_, number, boolean, string, array, function, void_, namespace_;
    static SystemClasses from_domain(Context& cx, Domain builtin);
};

// What verification reads of the activation of the method's first call.
struct VerifyEnv {
    Context& cx;
    Domain domain;
    const SystemClasses& classes;
    // The outer scope chain: the class of each entry's value (null for an
    // unknown one), outermost (the global scope) first.
    struct OuterScope {
        Class cls;
        bool with = false;
    };
    std::vector<OuterScope> outer;
    // The instance class of the superclass object the method is bound with
    // (null: none, so super ops are refused).
    Class bound_super;
    // 1 for class-side methods and script initialisers.
    uint8_t association_code = 0;
    // Rewriting by type (the analysis always runs).
    bool optimize = true;
    uint8_t swf_version = 10;
};

// The largest frame a body may ask for, in values (max_stack + local_count),
// and the largest scope depth span.
inline constexpr uint64_t kMaxFrameValues = 195904;
inline constexpr uint64_t kMaxScopeSpan = 65535;
// The most values the analysis may hold in block entry states at once.
inline constexpr uint64_t kMaxAnalysisValues = uint64_t{1} << 24;

Result<VerifiedInfo> verify_method(const VerifyEnv& env, Method method);

}  // namespace pennon_core::avm2::verify
