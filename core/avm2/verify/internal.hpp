#pragma once
// Shared between the steps of verification; not part of the library's face.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/avm2/verify/verify.hpp"

namespace pennon_core::avm2::verify {

Error verify_error(uint32_t code, std::initializer_list<std::string_view> args = {});
Error verify_error_w(uint32_t code, std::initializer_list<WStr> args);

// Everything the passes after decoding need of one verification.
struct PassInput {
    const VerifyEnv& env;
    Method method;
    uint32_t local_count = 0;
    uint32_t max_stack = 0;
    uint32_t scope_limit = 0;
    Class activation_class;
    bool register0_written = false;
    std::unordered_set<uint32_t> targets;  // op indices branches and handlers reach
};

// Blocks and the type-aware pass: analysis always, rewrites when asked.
// Handlers the analysis never reaches are neutralised (range and target 0).
Result<void> type_aware_pass(PassInput& in, std::vector<Op>& code, std::vector<Exception>& exceptions);

// Clean-up passes.
void simplify_branches_to_next(std::vector<Op>& code);
void remove_scope_pushes(std::vector<Op>& code);
void pair_peephole(std::vector<Op>& code, const std::unordered_set<uint32_t>& targets);
// With the optimiser off the constant bit ops stay two ops, so that runs
// both ways compare the fused op with the plain pair.
void window_peephole(std::vector<Op>& code, const std::unordered_set<uint32_t>& targets, bool optimize);
// GetLocal then AddIntI or ReturnValue, and AddI then ReturnValue, become
// one op; with the optimiser off they stay apart, as the constant bit ops do.
void fuse_local_reads(std::vector<Op>& code, const std::unordered_set<uint32_t>& targets,
                      const std::vector<Exception>& exceptions);
// A script slot read then LocalAddIntI of a register and a constant below
// 256 become one op; after fuse_local_reads, with the optimiser on.
void fuse_global_slot_reads(std::vector<Op>& code, const std::unordered_set<uint32_t>& targets,
                            const std::vector<Exception>& exceptions);
void remove_dead_after_jumps(std::vector<Op>& code, const std::unordered_set<uint32_t>& targets);
void remove_nops(std::vector<Op>& code, std::vector<Exception>& exceptions);
// The set of op indices that branches and handlers reach.
std::unordered_set<uint32_t> branch_targets(const std::vector<Op>& code, const std::vector<Exception>& exceptions);

}  // namespace pennon_core::avm2::verify
