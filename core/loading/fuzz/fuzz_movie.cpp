// A whole movie over arbitrary tag bytes, installed as the player's root and
// played with drawing. The first byte chooses the script machine (top bit),
// the load behaviour (bits 4-5) and the header's frame count (low bits); the
// second the goto targets; the rest is the tag stream. Frames run on the
// player's tick over a fake clock, and each is drawn by the CPU renderer on
// a small stage.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/loading/player_loads.hpp"
#include "core/loading/root_load.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/seams/stage_renderer.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "platform/clock.hpp"
#include "render/software/backend/software_backend.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Drawing inside the frame keeps one input's work on one thread.
    setenv("PENNON_RASTER_THREAD", "0", 1);
    setenv("PENNON_RASTER_THREADS", "1", 1);
    setenv("PENNON_FILTER_THREADS", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool as3 = data[0] & 0x80;
    auto movie = pennon_common::tag_utils::SwfMovieData::empty(as3 ? 10 : 8, std::nullopt);
    constexpr std::int32_t kWidth = 32, kHeight = 24;
    movie.header.header.stage_size =
        swf::Rectangle<swf::Twips>{swf::Twips{0}, swf::Twips{kWidth * 20}, swf::Twips{0}, swf::Twips{kHeight * 20}};
    movie.header.header.frame_rate = swf::Fixed8::from_bits(12 << 8);
    movie.header.header.num_frames = static_cast<std::uint16_t>(data[0] & 0x0F);
    if (as3) movie.header.file_attributes.bits |= swf::FileAttributes::IS_ACTION_SCRIPT_3;
    movie.data = std::make_shared<const std::vector<std::uint8_t>>(data + 2, data + size);
    const std::uint8_t jumps = data[1];

    pennon_platform::ManualClock clock;
    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(kWidth, kHeight);
    auto* drawing = backend.get();
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    builder.with_renderer(std::move(backend));
    builder.settings().load_behavior = static_cast<pennon_core::LoadBehavior>(((data[0] >> 4) & 3) % 3);
    auto shared = builder.build();
    auto& player = *shared->player;
    player.set_display_list(pennon_display::make_display_list_service());
    player.set_stage_renderer(pennon_render_display::make_stage_renderer());
    player.set_load_service(pennon_loading::make_load_service());
    bool installed = false;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        installed = pennon_loading::install_root_movie(ctx, std::move(movie)).has_value();
    });
    if (!installed) return 0;
    player.set_viewport_dimensions({kWidth, kHeight, 1.0});

    const double ms = 1000.0 / 12;
    for (int i = 0; i < 6; ++i) {
        clock.advance(
            std::chrono::duration_cast<pennon_platform::Duration>(std::chrono::duration<double, std::milli>(ms)));
        player.tick(ms + 0.001);
        if (i % 2 == 1)
            player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
                auto stage = pennon_display::stage_of(ctx);
                const auto* c = stage ? pennon_display::container_of(*stage) : nullptr;
                auto root = c ? c->child_at_depth(0) : std::nullopt;
                if (root && root->kind() == pennon_display::Kind::MovieClip)
                    pennon_timeline::goto_frame(ctx, *root, static_cast<std::uint16_t>((jumps >> i) & 0x7), i & 2);
            });
        player.ask_render();
        player.render_at(0);
        drawing->wait();
    }
    return 0;
}
