/*
 * Builds a small movie in memory around the given action block, loads it into a complete player
 * with a software renderer, then alternates ticks with drawing. clips_movie writes the bytes, and
 * run_in_player parses them, fits the player with its services and installs the result as the root
 * movie. Bytes that do not parse, or a root that does not install, end the run before the first
 * tick.
 */
#include "core/avm1/fuzz/fuzz_clips.hpp"

#include <chrono>
#include <cstdlib>
#include <memory>

#include "core/avm1/player_side.hpp"
#include "core/backend/log.hpp"
#include "core/common/swf_movie.hpp"
#include "core/display/ops.hpp"
#include "core/input/display/display_input.hpp"
#include "core/loading/player_loads.hpp"
#include "core/loading/root_load.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/seams/stage_renderer.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/swf_builder.hpp"

namespace avm1_fuzz {

namespace {

// Drops traces and warnings, so a script that traces in a loop does not flood the fuzzer's output.
class QuietLog final : public pennon_core::LogBackend {
public:
    void avm_trace(std::string_view) override {}
    void avm_warning(std::string_view) override {}
};

std::vector<std::uint8_t> clips_movie(std::uint8_t version, const std::vector<std::uint8_t>& actions) {
    swfbuild::MovieBuilder m(version);
    m.stage(32, 24).frame_rate(12);
    // The square spans -100 to 100 about its own origin, so the clip placed at 200, 200 covers 100
    // to 300 on both axes.
    swfbuild::ShapeBuilder shape(3, 1);
    shape.bounds({-100, 100, -100, 100});
    const auto fill = shape.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    shape.move_to(-100, -100).fill1(fill).line_to(200, 0).line_to(0, 200).line_to(-200, 0).line_to(0, -200);
    m.define_shape(shape);
    swfbuild::TagStream sprite;
    swfbuild::Place inner;
    inner.depth = 1;
    inner.id = 1;
    // Two frames give each copy of the sprite a timeline of its own to advance.
    sprite.place(inner).show_frame().show_frame().end();
    m.define_sprite(2, sprite);
    swfbuild::ByteWriter w;
    // Tag 56 is ExportAssets: a count of one, then character 2 and its name, which lets a script
    // attach further copies.
    w.u16(1).u16(2).str("sq");
    m.raw(56, w.data());
    swfbuild::Place c;
    c.depth = 1;
    c.id = 2;
    c.name = "c";
    c.matrix = swfbuild::Matrix::translate(200, 200);
    m.place(c);
    // Placing the clip and running the actions both come before the first show_frame, so they
    // belong to the same frame.
    m.do_action(actions);
    m.show_frame().show_frame().end();
    return m.build();
}

}  // namespace

void run_in_player(std::uint8_t version, const std::vector<std::uint8_t>& actions) {
    // The static's initializer runs once per process, on the first call and before any backend is
    // made; the final 1 overwrites values already in the environment.
    static const bool quiet_threads = [] {
        // Drawing inside the frame keeps one input's work on one thread.
        setenv("PENNON_RASTER_THREAD", "0", 1);
        setenv("PENNON_RASTER_THREADS", "1", 1);
        setenv("PENNON_FILTER_THREADS", "1", 1);
        return true;
    }();
    (void)quiet_threads;
    const auto bytes = clips_movie(version, actions);
    auto movie = pennon_common::tag_utils::SwfMovieData::from_data(bytes, "file:///fuzz.swf", std::nullopt);
    if (!movie) return;
    constexpr std::uint32_t kWidth = 32, kHeight = 24;
    // The real clock, so that the script limit ends endless loops.
    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(kWidth, kHeight);
    // Taken before the move below empties backend; the loop needs it to wait on the renderer,
    // which the builder then owns.
    auto* drawing = backend.get();
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    builder.with_renderer(std::move(backend));
    builder.with_avm1(std::make_unique<pennon_core::avm1::PlayerAvm1Side>());
    builder.with_log(std::make_unique<QuietLog>());
    // A hostile script ends within a frame.
    builder.settings().max_execution_duration = pennon_core::ExecutionDuration{0, 100'000'000};
    auto shared = builder.build();
    auto& player = *shared->player;
    player.set_display_list(pennon_display::make_display_list_service());
    player.set_input_service(pennon_display_input::make_display_input_service());
    player.set_stage_renderer(pennon_render_display::make_stage_renderer());
    player.set_load_service(pennon_loading::make_load_service());
    bool installed = false;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        installed = pennon_loading::install_root_movie(ctx, std::move(*movie)).has_value();
    });
    if (!installed) return;
    player.set_viewport_dimensions({kWidth, kHeight, 1.0});
    // One frame at the movie's rate of 12 is about 83.333 ms; the extra 0.001 in the tick keeps
    // rounding from leaving it just short of a frame.
    const double ms = 1000.0 / 12;
    for (int i = 0; i < 6; ++i) {
        player.tick(ms + 0.001);
        player.ask_render();
        player.render_at(0);
        // Finishes this frame's drawing before the next tick changes the display.
        drawing->wait();
    }
}

}  // namespace avm1_fuzz
