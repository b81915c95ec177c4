#pragma once
// The per-driver start rule (KX-199): on devices known to draw slower than
// their CPU, frames start on the CPU; where memory is tight the GPU is taken
// as slower, elsewhere it gets one try a session.
#include <optional>
#include <string>

#include "render/software/hybrid/router/router.hpp"
#include "render/webgpu/webgpu.hpp"

namespace pennon_render_software::hybrid::self_check {

struct StartRule {
    enum class Effect : std::uint8_t { None, Undone, TakenSlower, OneTry };
    Effect effect = Effect::None;
    std::string reason;
    // The pipeline warm-up is to be stopped (the caller logs what it left).
    bool stop_warm_up() const { return effect == Effect::TakenSlower || effect == Effect::OneTry; }
};

// At construction and after each device change: the rule for this device,
// applied to the router and logged. `applied_before`: the rule started frames
// on the CPU for the previous device; `held_on_cpu`: frames are kept on the
// CPU already.
StartRule start_slower_by_rule(Router& router, const pennon_webgpu::AdapterInfo& info, bool applied_before,
                               bool held_on_cpu);

}  // namespace pennon_render_software::hybrid::self_check
