// A root timeline over arbitrary tag bytes: the first byte chooses the script
// machine and the frame count, the second the goto targets; the rest is the
// tag stream, preloaded, played for a few frames and walked by gotos.
#include <cstddef>
#include <cstdint>

#include "core/display/ops.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "gc/arena.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    bool as3 = data[0] & 0x80;
    auto movie = pennon_common::tag_utils::SwfMovieData::empty(as3 ? 10 : 8, std::nullopt);
    movie.header.header.num_frames = static_cast<std::uint16_t>(data[0] & 0x0F);
    if (as3) movie.header.file_attributes.bits |= swf::FileAttributes::IS_ACTION_SCRIPT_3;
    movie.data = std::make_shared<const std::vector<std::uint8_t>>(data + 2, data + size);
    std::uint8_t jumps = data[1];

    auto shared = pennon_timeline::install_timelines(pennon_core::PlayerBuilder()).build();
    auto& player = *shared->player;
    player.set_display_list(pennon_display::make_display_list_service());
    pennon_display::DisplayObject root;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        pennon_display::create_stage(ctx);
        root = pennon_timeline::make_root_clip(ctx, pennon_display::SwfMovie::make(ctx.mc, std::move(movie)));
    });
    for (int i = 0; i < 6; ++i) {
        player.run_frame();
        if (i % 2 == 1)
            player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
                pennon_timeline::goto_frame(ctx, root, static_cast<std::uint16_t>((jumps >> i) & 0x7), i & 2);
            });
        player.run_actions();
    }
    return 0;
}
