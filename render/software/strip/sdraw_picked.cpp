// Drawing picked commands of a shared list by reference: the band threads of
// one frame draw from the same list, and copying each band's commands (and
// taking a share of every shape handle on several threads at once) cost them
// more than the drawing of small shapes.
#include <variant>

#include "render/software/strip/sdraw.hpp"

namespace pennon_render_software::strata {

namespace pr = pennon_render;

namespace {
// A missing list becomes an empty one, so a mask or blend without commands still reaches the
// handler. The source is copied, not moved from, because other band threads read it too.
pr::CommandList copied(const std::unique_ptr<pr::CommandList>& list) {
    return list ? pr::CommandList(*list) : pr::CommandList{};
}
}  // namespace

// Sends the commands at the given indexes to h, in the order of at. An index that occurs twice is
// drawn twice.
void replay_picked(SDraw& h, const pr::CommandList& from, std::span<const std::uint32_t> at) {
    const auto& list = from.commands();
    for (const std::uint32_t i : at) {
        // These two values are marks, not indexes. Each goes on as a blend of an empty list whose
        // last argument is the mark itself. They are tested before the range check, which could
        // drop them.
        if (i == PickedCommands::RUN_BREAK_AT || i == PickedCommands::PART_HEAD_AT) {
            h.blend(pr::CommandList{}, pr::RenderBlendMode{},
                    i == PickedCommands::RUN_BREAK_AT ? RUN_BREAK : PART_HEAD);
            continue;
        }
        // An index past the end draws nothing instead of reading outside the list.
        if (i >= list.size()) continue;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The chain has no final else: a command type without a branch here still compiles
                // and draws nothing.
                if constexpr (std::is_same_v<T, pr::cmd::RenderBitmap>) {
                    h.render_bitmap(v.bitmap, v.transform, v.smoothing, v.pixel_snapping, v.region);
                } else if constexpr (std::is_same_v<T, pr::cmd::RenderStage3D>) {
                    h.render_stage3d(v.bitmap, v.transform);
                } else if constexpr (std::is_same_v<T, pr::cmd::RenderShape>) {
                    // draw_shape takes the handle by reference, where render_shape takes it by
                    // value and so would copy it.
                    h.draw_shape(v.shape, v.transform);
                } else if constexpr (std::is_same_v<T, pr::cmd::RenderAlphaMask>) {
                    h.render_alpha_mask(copied(v.maskee), copied(v.mask));
                } else if constexpr (std::is_same_v<T, pr::cmd::DrawRect>) {
                    h.draw_rect(v.color, v.matrix);
                } else if constexpr (std::is_same_v<T, pr::cmd::DrawLine>) {
                    h.draw_line(v.color, v.matrix);
                } else if constexpr (std::is_same_v<T, pr::cmd::DrawLineRect>) {
                    h.draw_line_rect(v.color, v.matrix);
                } else if constexpr (std::is_same_v<T, pr::cmd::PushMask>) {
                    h.push_mask();
                } else if constexpr (std::is_same_v<T, pr::cmd::ActivateMask>) {
                    h.activate_mask();
                } else if constexpr (std::is_same_v<T, pr::cmd::DeactivateMask>) {
                    h.deactivate_mask();
                } else if constexpr (std::is_same_v<T, pr::cmd::PopMask>) {
                    h.pop_mask();
                } else if constexpr (std::is_same_v<T, pr::cmd::Blend>) {
                    h.blend(copied(v.commands), v.mode, v.bounds);
                }
            },
            list[i]);
    }
}

}  // namespace pennon_render_software::strata
