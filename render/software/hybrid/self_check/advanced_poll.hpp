#pragma once
// Polling the advanced-blend self-check (KX-153): its read-back judged
// against the reference equations, or no answer after 2 s, then the note
// written and the verdict logged through the renderer's `Advanced` record.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "render/software/hybrid/notes/advanced_note.hpp"
#include "render/software/hybrid/notes/advanced_verdict.hpp"

namespace pennon_render_software::hybrid::self_check {

// The check's answer from its read-back state (0 pending, 1 mapped, 2
// failed); `misses` judges the mapped image. None while it may still come.
std::optional<advanced_note::Answer> advanced_answer(std::uint8_t state, pennon_platform::Instant started,
                                                     pennon_platform::Instant now,
                                                     const std::function<std::vector<std::string>()>& misses);

// The answer applied: the note written, the verdict logged, a trial window
// opened after a pass that is watched. True when advanced blends go on.
bool apply_advanced_answer(Advanced& advanced, const advanced_note::Answer& answer, std::string_view adapter_name,
                           std::string_view driver_info);

}  // namespace pennon_render_software::hybrid::self_check
