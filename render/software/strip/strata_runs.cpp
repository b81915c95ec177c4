/*
 * Walks a command list and works out for each top-level command whether it goes on with, starts or
 * ends a run of flat shapes of one colour. run_links keeps one RunWalk for the whole list, so run
 * and mask state carry over from command to command, while `link` is set anew before each. Nested
 * blend lists are walked by recursion on the same state, so what happens inside them counts
 * towards the top-level blend.
 */
#include "render/software/strip/strata_runs.hpp"

#include <type_traits>
#include <variant>

#include "render/software/path/shape_data.hpp"
#include "render/software/strip/sdraw.hpp"

namespace pennon_render_software::strata {

namespace {
constexpr std::uint64_t FLAG = 0xffff;
bool in_run(std::uint64_t k) { return (k & FLAG) == 1; }
}  // namespace

// Only an undecided link (2) falls to 0: a blend that first went on with the old run keeps its 1
// even if it ends the run later. The colour left in the upper bits does no harm, as it is compared
// only while in a run.
void RunWalk::end_run() {
    if (in_run(run) && link == 2) link = 0;
    run &= ~FLAG;
}

void RunWalk::command(const pennon_render::Command& c) {
    namespace cmd = pennon_render::cmd;
    std::visit(
        [this](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, cmd::RenderShape>) {
                if (mask_phase != 0) return;
                const ShapeData* shape = shape_data_of(v.shape);
                if (!shape) return end_run();
                const std::uint64_t k = shape_run(run, *shape, v.transform.color_transform);
                if (in_run(k) && in_run(run) && (k >> 16) == (run >> 16)) {
                    if (link == 2) link = 1;
                } else if (!in_run(k) && !in_run(run)) {
                } else {
                    if (link == 2 && in_run(run)) link = 0;
                    run = k;
                    if (in_run(k)) any = true;
                }
            } else if constexpr (std::is_same_v<T, cmd::PushMask>) {
                end_run();
                // A mask inside the one being skipped is only counted, so that its own activate,
                // deactivate and pop leave the outer mask's phase alone.
                if (mask_phase != 0) ++depth;
                else mask_phase = 1;
            } else if constexpr (std::is_same_v<T, cmd::ActivateMask>) {
                end_run();
                if (depth == 0) mask_phase = 0;
            } else if constexpr (std::is_same_v<T, cmd::DeactivateMask>) {
                end_run();
                if (depth == 0 && mask_phase == 0) mask_phase = 2;
            } else if constexpr (std::is_same_v<T, cmd::PopMask>) {
                end_run();
                if (depth != 0) --depth;
                else if (mask_phase == 2) mask_phase = 0;
            } else if constexpr (std::is_same_v<T, cmd::Blend>) {
                static const pennon_render::CommandList empty;
                const pennon_render::CommandList& nested = v.commands ? *v.commands : empty;
                if (is_marker(nested, v.mode, v.bounds, RUN_BREAK)) return end_run();
                if (is_marker(nested, v.mode, v.bounds, PART_HEAD)) return;
                const auto mode = v.mode.builtin;
                // Other blends end the run unwalked; Multiply and Darken are walked only when all
                // they hold is black.
                const bool walk =
                    v.mode.is_shader() || mode == pennon_render::BlendMode::Normal ||
                    ((mode == pennon_render::BlendMode::Multiply || mode == pennon_render::BlendMode::Darken) &&
                     all_black(nested));
                if (!walk) return end_run();
                for (const pennon_render::Command& inner : nested.commands()) command(inner);
            } else {
                end_run();
            }
        },
        c);
}

std::optional<std::vector<std::uint8_t>> run_links(const std::vector<pennon_render::Command>& commands) {
    if (commands.empty()) return std::nullopt;
    RunWalk walk;
    std::vector<std::uint8_t> codes;
    codes.reserve(commands.size());
    for (const pennon_render::Command& c : commands) {
        const bool was = in_run(walk.run);
        walk.link = 2;
        walk.command(c);
        // For two shapes of one colour and then a mask push, the codes are 2 (starts a run), 3
        // (goes on with it) and 0 (ends it). A shape of another flat colour in place of the push
        // gives 2, since link falls to 0 while a new run starts.
        codes.push_back(static_cast<std::uint8_t>((in_run(walk.run) ? 2 : 0) + (was && walk.link != 0 ? 1 : 0)));
    }
    if (!walk.any) return std::nullopt;
    return codes;
}

bool all_black(const pennon_render::CommandList& commands) { return all_black_commands(commands); }

}  // namespace pennon_render_software::strata
