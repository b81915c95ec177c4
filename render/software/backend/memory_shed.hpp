#pragma once
// The refusable caches of the CPU renderer (kept paths, kept gradient ramps,
// the shape-strips cache, tinted copies): their ledger and the shed that lets
// them go, and the memory admission's shed hook, which every CPU backend
// installs. Process-wide caches that guard themselves, so these run on any
// thread.
#include <cstdint>

#include "memory/host_hooks.hpp"

namespace pennon_render_software::refusal {

// The refusable caches as they stand.
pennon_memory::refusal::LedgerFigures ledger();

struct LetGo {
    std::uint64_t kept_paths = 0;  // kept paths let go
    std::uint64_t yielded = 0;     // refusable bytes freed
};
// While the refusal window is open every kept path and ramp goes; otherwise,
// with `undrawn`, those the frame didn't draw. The strip cache and the tinted
// copies are emptied either way.
LetGo let_go(bool undrawn);

}  // namespace pennon_render_software::refusal

namespace pennon_render_software::memory_shed {

// The memory admission's shed hook: answers the bytes it let go.
std::uint64_t admission_shed();
// Sheds run by admission_shed so far.
std::uint32_t os_sheds() noexcept;
// Installs admission_shed and the refusal ledger as the memory system's hooks.
void install_memory_hooks();

}  // namespace pennon_render_software::memory_shed
