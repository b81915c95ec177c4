/*
 * Puts a renderer change into the words shown to the user, with one overload for each alternative
 * of the variant. A new alternative needs its own overload, or the visit doesn't compile.
 */
#include "render/software/hybrid/draw_scale/renderer_change.hpp"

#include <fmt/format.h>

namespace pennon_render_software::hybrid {

namespace {

std::string_view self_check_step_text(std::uint8_t step) {
    switch (step) {
        case 1: return "1 of 3: 4x, fetch with no discard, masks writing color";
        case 2: return "2 of 3: 4x, fetch off, masks writing color";
        case 3: return "3 of 3: frames on the CPU";
        // Step 0 and anything above 3 end here and read "self-check, step none".
        default: return "none";
    }
}

}  // namespace

std::string RendererChange::describe() const {
    struct Words {
        std::string operator()(None) const { return {}; }
        std::string operator()(Moved m) const {
            return m.side == Side::Cpu ? "frames moved to the CPU" : "frames moved to the GPU";
        }
        std::string operator()(Scale s) const { return fmt::format("drawing at {}%", s.percent); }
        std::string operator()(SelfCheck c) const {
            return fmt::format("self-check, step {}", self_check_step_text(c.step));
        }
    };
    return std::visit(Words{}, what);
}

}  // namespace pennon_render_software::hybrid
