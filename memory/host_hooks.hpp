#pragma once
// The two process hooks of the memory system that the desktop host fills when
// it builds a player: the shed of kept caches, and the caches' ledger.
#include <cstdint>
#include <functional>
#include <optional>

namespace pennon_memory::alloc_admission {

// Lets go of kept caches; answers the bytes it freed.
using ShedHook = std::function<std::uint64_t()>;

// Installs (or, with an empty function, removes) the shed hook.
void set_shed_hook(ShedHook hook);

// Calls the installed shed hook under the hook's read lock; 0 without one.
std::uint64_t call_shed_hook();

}  // namespace pennon_memory::alloc_admission

namespace pennon_memory::refusal {

// What the refusable caches hold, in bytes.
struct LedgerFigures {
    std::uint64_t kept_paths = 0;
    std::uint64_t gradient_ramps = 0;
    std::uint64_t shape_strips = 0;
    std::uint64_t tinted_copies = 0;
    std::uint64_t total() const noexcept;
};

using LedgerHook = std::function<void(LedgerFigures&)>;

// Installs (or, with an empty function, removes) the caches' ledger.
void set_ledger(LedgerHook hook);

// The ledger's figures; all 0 without a ledger.
LedgerFigures read_ledger();

}  // namespace pennon_memory::refusal
