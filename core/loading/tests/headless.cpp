/*
 * Builds a complete player from a set of options, loads a root movie into it, then steps, draws
 * and times it at the caller's demand. open does the whole setup and returns an object only once
 * the load has succeeded; each failure comes back as text. From then on one of two raw renderer
 * pointers is set, the CPU one or the caller's, and the drawing and timing methods branch on it.
 * The renderer itself belongs to the player, so the pointers hold only while the player lives. The
 * PNG helpers at the end use none of this state.
 */
#include "core/loading/tests/headless.hpp"

#include <png.h>

#include <bit>

#include <fmt/format.h>

#include "core/backend/log.hpp"
#include "core/backend/null_navigator.hpp"
#include "core/backend/ui.hpp"
#include "core/display/character.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/frame/frame_run.hpp"
#include "core/input/display/display_input.hpp"
#include "core/loading/root_load.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/seams/stage_renderer.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "frontend-utils/system_fonts.hpp"
#include "platform/clock.hpp"
#include "render/software/backend/software_backend.hpp"
#include "video/external/backend.hpp"

namespace pennon_loading::testing {
namespace {

namespace rd = pennon_render_display;
using pennon_core::UpdateContext;

// Trace lines to the caller; warnings to the program's log.
class TraceLog final : public pennon_core::LogBackend {
public:
    explicit TraceLog(std::function<void(std::string_view)> out) : out_(std::move(out)) {}
    // The view is passed on as it came: a receiver that keeps the text past the call has to copy
    // it.
    void avm_trace(std::string_view text) override { out_(text); }
    void avm_warning(std::string_view text) override { fallback_.avm_warning(text); }

private:
    std::function<void(std::string_view)> out_;
    pennon_core::NullLogBackend fallback_;
};

// What the host's UI would show, and the system's fonts (through
// fontconfig, or the faces a test gives) as the player's device fonts.
class RecordingUi final : public pennon_core::NullUiBackend {
public:
    // said is shared with open, which still needs to read it once this object has been handed to
    // the builder. calls may be null, and then note drops its lines.
    RecordingUi(std::shared_ptr<std::string> said, std::shared_ptr<std::vector<std::string>> calls,
                std::vector<pennon_frontend::SystemFace> faces)
        : said_(std::move(said)), calls_(std::move(calls)), fonts_(std::move(faces)) {}
    // Keeps only the latest message. Storing it fails nothing by itself: open looks at it when the
    // load's result is an error.
    void display_root_movie_download_failed_message(bool, std::string error) override { *said_ = std::move(error); }
    // The pointer's visibility as the host would keep it.
    bool mouse_visible() const override { return mouse_visible_; }
    // Each call is noted, also one that changes nothing: setting true twice gives two "visible
    // true" lines.
    void set_mouse_visible(bool visible) override {
        mouse_visible_ = visible;
        note(std::string("visible ") + (visible ? "true" : "false"));
    }
    void set_mouse_cursor(pennon_core::MouseCursor cursor) override {
        // Looked up by the enumerator's number, so the order has to follow MouseCursor and a new
        // cursor needs its name added here.
        constexpr const char* kNames[] = {"arrow", "hand", "ibeam"};
        note(std::string("cursor ") + kNames[static_cast<int>(cursor)]);
    }
    void set_clipboard_content(std::string content) override { note("clipboard " + content); }

    void load_device_font(const pennon_core::FontQuery& q, const pennon_core::RegisterFont& reg) override {
        fonts_.load_device_font(q, reg);
    }
    std::vector<pennon_core::FontQuery> sort_device_fonts(const pennon_core::FontQuery& q,
                                                          const pennon_core::RegisterFont& reg) override {
        return fonts_.sort_device_fonts(q, reg);
    }
    void load_sorted_device_font(const pennon_core::FontQuery& q, const pennon_core::RegisterFont& reg) override {
        fonts_.load_sorted_device_font(q, reg);
    }
    bool device_font_query_spare() override { return true; }
    pennon_core::GlyphRelease font_glyph_release() override { return pennon_core::GlyphRelease::Level2; }
    using NullUiBackend::load_fallback_font_for_char;
    // The using-declaration above keeps the base's other overloads of this name visible, which
    // this override would otherwise hide.
    std::optional<pennon_core::FontQuery> load_fallback_font_for_char(const pennon_core::FontQuery& q, char32_t c,
                                                                      std::optional<pennon_core::CjkHint> hint,
                                                                      const pennon_core::RegisterFont& reg) override {
        // SystemFonts wants a callback that answers with a bool, so reg is wrapped: the definition
        // is moved on to it and the answer is true every time.
        return fonts_.load_fallback_font_for_char(q, c, hint, [&](pennon_core::FontDefinition d) {
            reg(std::move(d));
            return true;
        });
    }

private:
    void note(std::string line) {
        if (calls_) calls_->push_back(std::move(line));
    }
    std::shared_ptr<std::string> said_;
    std::shared_ptr<std::vector<std::string>> calls_;
    pennon_frontend::SystemFonts fonts_;
    bool mouse_visible_ = true;
};

// The desktop's default fonts, found among the system's.
void default_fonts(pennon_core::Player& p) {
    using K = pennon_core::DefaultFont;
    // Tinos and Liberation Serif have the character widths of Times New Roman, as Arimo and
    // Cousine and the other Liberation faces have those of Arial and Courier New, so text keeps
    // its line breaks with them. The DejaVu faces are wider, and lines may break elsewhere.
    p.set_default_font(K::Serif, {"Times New Roman", "Tinos", "Liberation Serif", "DejaVu Serif"});
    p.set_default_font(K::Sans, {"Arial", "Arimo", "Liberation Sans", "DejaVu Sans"});
    p.set_default_font(K::Typewriter, {"Courier New", "Cousine", "Liberation Mono", "DejaVu Sans Mono"});
}

}  // namespace

// Works in a fixed order: renderer and providers into the builder, build, services, load, and last
// the sizes, which only the loaded movie can tell. An early return destroys the half-made object,
// which the destructor copes with because its pointers start out null.
std::expected<std::unique_ptr<Headless>, std::string> Headless::open(const HeadlessOptions& options) {
    std::unique_ptr<Headless> h(new Headless());
    h->clock_ = std::make_unique<pennon_platform::ManualClock>();
    auto said = std::make_shared<std::string>();
    // The renderer has to be made before the movie's size is known, so a missing dimension starts
    // as 1 pixel; set_viewport_dimensions at the end gives the real size.
    const std::uint32_t w0 = options.width.value_or(1), h0 = options.height.value_or(1);
    pennon_core::PlayerBuilder builder;
    pennon_timeline::install_timelines(builder);
    // Both functions are needed: with only one of them the CPU renderer is used. The raw pointer
    // is taken before the move, since ownership then goes to the builder.
    if (options.renderer && options.read_pixels) {
        auto other = options.renderer(w0, h0);
        if (!other) return std::unexpected(std::string("the renderer could not be made"));
        h->other_ = other.get();
        h->read_other_ = options.read_pixels;
        builder.with_renderer(std::move(other));
    } else {
        auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(w0, h0);
        h->backend_ = backend.get();
        builder.with_renderer(std::move(backend));
    }
    // With a UI of the caller's, ui_calls and device_faces have no effect and said stays empty, so
    // a failed load is told by the error's own text.
    if (options.ui) builder.with_ui(options.ui());
    else
        builder.with_ui(std::make_unique<RecordingUi>(
            said, options.ui_calls,
            options.device_faces ? *options.device_faces : pennon_frontend::SystemFonts::list_fontconfig_faces()));
    builder.settings().load_behavior = options.behavior;
    if (options.avm2) builder.with_avm2(options.avm2());
    if (options.avm1) builder.with_avm1(options.avm1());
    if (options.trace) builder.with_log(std::make_unique<TraceLog>(options.trace));
    // A given navigator wins over local_loads. With neither, the builder keeps its own default.
    if (options.navigator) {
        builder.with_navigator(options.navigator());
    } else if (options.local_loads) {
        // Loads the movie starts are queued on this executor and make progress only when step runs
        // it, so they happen at the same point of each run.
        h->executor_ = std::make_unique<pennon_core::NullExecutor>();
        std::error_code absolute_ec;
        builder.with_navigator(std::make_unique<pennon_core::NullNavigatorBackend>(
            std::filesystem::absolute(options.movie, absolute_ec).parent_path(), h->executor_->spawner()));
    }
    if (options.notifications) builder.with_notification_sender(*options.notifications);
    if (options.storage) builder.with_storage(options.storage());
    if (options.bus) builder.with_local_connection_bus(options.bus);
    if (options.external_interface) builder.with_external_interface_provider(options.external_interface());
    if (options.fs_commands) builder.with_fs_command_provider(options.fs_commands());
    // H.264 through libavcodec, as the desktop plays it; the rest in software.
    builder.with_video(std::make_unique<pennon_video_external::ExternalVideoBackend>(std::nullopt));
    // With 100 ns a unit, a report of 50 units moves the clock by 5000 ns. The function holds a
    // bare pointer to the clock, so the clock has to outlive the player.
    if (options.script_work_time.count() > 0)
        builder.settings().script_work = [clock = h->clock_.get(),
                                          per = options.script_work_time](std::uint32_t units) {
            clock->advance(std::chrono::duration_cast<pennon_platform::Duration>(per * units));
        };
    if (options.configure) options.configure(builder);
    h->shared_ = builder.build();
    auto& player = *h->shared_->player;
    player.set_display_list(pennon_display::make_display_list_service());
    player.set_input_service(pennon_display_input::make_display_input_service());
    player.set_stage_renderer(rd::make_stage_renderer());
    default_fonts(player);

    std::error_code ec;
    auto absolute = std::filesystem::absolute(options.movie, ec);
    auto url = pennon_core::url_from_file_path(absolute);
    // A path that makes no file URL matters only when the options name no URL to fetch instead.
    if (!url && !options.url) return std::unexpected(fmt::format("not a file path: {}", options.movie.string()));
    auto load = load_root_movie(h->shared_, pennon_core::Request::get(options.url ? *options.url : url->href()),
                                options.parameters,
                                [&](const swf::HeaderExt& header) { h->header_frames_ = header.header.num_frames; });
    // The null navigator's loads never wait.
    auto polled = load.poll(pennon::Waker{});
    // The waker is empty, so nothing signals progress and the load has to be polled after each
    // wait. The 3000 rounds keep a load that never ends from hanging the run; without wait_root a
    // load still pending after the first poll is an error at once.
    for (int i = 0; !polled.is_ready() && options.wait_root && i < 3000; ++i) {
        options.wait_root();
        polled = load.poll(pennon::Waker{});
    }
    if (!polled.is_ready()) return std::unexpected(std::string("the load waited"));
    auto result = polled.take();
    // The text the UI was told is preferred; the error's own text serves when the UI was told
    // nothing.
    if (!result) return std::unexpected(said->empty() ? result.error().display() : *said);

    player.mutate_with_update_context([&](UpdateContext& ctx) {
        h->movie_width_ = ctx.root.stage_settings.movie_width;
        h->movie_height_ = ctx.root.stage_settings.movie_height;
    });
    // A movie whose stage is 0 pixels wide or high still gets 1 pixel. Sizes given in the options
    // are taken as they stand.
    h->width_ = options.width.value_or(std::max<std::uint32_t>(h->movie_width_, 1));
    h->height_ = options.height.value_or(std::max<std::uint32_t>(h->movie_height_, 1));
    player.set_viewport_dimensions({h->width_, h->height_, 1.0});
    return h;
}

// The order matters: drawing under way is finished while the renderer still exists, then the
// player goes before the clock and the executor it may still use. Left to the members' own reverse
// order, those two would go first. A copy of shared() kept by a caller delays the player's end
// past this point.
Headless::~Headless() {
    if (backend_) backend_->wait();
    shared_.reset();
}

pennon_core::Player& Headless::player() { return *shared_->player; }

void Headless::advance_clock(std::chrono::nanoseconds step) {
    clock_->advance(std::chrono::duration_cast<pennon_platform::Duration>(step));
}

double Headless::frame_rate() const { return shared_->player->frame_rate(); }

// At 30 frames a second the clock moves 33.333 ms and the player is told 33.334. The spawned loads
// run first, so the tick finds their results. The rate is read anew each time, so a change made
// during one tick counts from the next step.
void Headless::step() {
    // A hair past one interval, so that rounding never leaves the frame due later.
    const double ms = 1000.0 / frame_rate();
    if (executor_) executor_->run();
    clock_->advance(
        std::chrono::duration_cast<pennon_platform::Duration>(std::chrono::duration<double, std::milli>(ms)));
    shared_->player->tick(ms + 0.001);
}

// Gives 0 when there is no stage, nothing at depth 0, or something other than a movie clip there.
std::uint16_t Headless::current_frame() {
    std::uint16_t frame = 0;
    shared_->player->mutate_with_update_context([&](UpdateContext& ctx) {
        auto stage = pennon_display::stage_of(ctx);
        const auto* c = stage ? pennon_display::container_of(*stage) : nullptr;
        auto root = c ? c->child_at_depth(0) : std::nullopt;
        if (root && root->kind() == pennon_display::Kind::MovieClip) frame = pennon_timeline::current_frame(*root);
    });
    return frame;
}

std::uint64_t Headless::frames_run() { return shared_->player->frame_run_state().frames_run; }

std::vector<std::uint8_t> Headless::render(double ahead_ms) {
    std::vector<std::uint8_t> out;
    render_into(out, ahead_ms);
    return out;
}

void Headless::render_into(std::vector<std::uint8_t>& out, double ahead_ms) {
    shared_->player->ask_render();
    shared_->player->render_at(ahead_ms);
    if (other_) {
        // The returned vector replaces out, so only the CPU path below reuses the caller's memory.
        out = read_other_(*other_);
        return;
    }
    // The CPU renderer draws on a thread of its own, so the picture may be unfinished when
    // render_at returns. The lock below is then held until the copy is complete.
    backend_->wait();
    out.clear();
    const auto& fb = backend_->framebuffer();
    std::lock_guard guard(fb->lock);
    // Each pixel's bytes r, g, b, a from its low byte up: on a little-endian
    // machine the frame buffer's own bytes.
    if constexpr (std::endian::native == std::endian::little) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(fb->pixels.data());
        out.assign(bytes, bytes + fb->pixels.size() * 4);
        return;
    }
    out.reserve(fb->pixels.size() * 4);
    // The value 0x80030201 gives the bytes 01, 02, 03, 80, the same as the direct copy above on a
    // little-endian machine.
    for (const std::uint32_t v : fb->pixels)
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

FrameTimes Headless::timed_frame(std::vector<std::uint8_t>* pixels) {
    using Clock = std::chrono::steady_clock;
    FrameTimes t;
    auto t0 = Clock::now();
    step();
    auto t1 = Clock::now();
    t.run = t1 - t0;
    shared_->player->ask_render();
    shared_->player->render_at(0);
    auto t2 = Clock::now();
    // Counts only what the drawing thread has left once the commands are built. With the caller's
    // renderer there is nothing to wait for here, so its work shows up in build and draw stays
    // near zero.
    if (backend_) backend_->wait();
    auto t3 = Clock::now();
    t.build = t2 - t1;
    t.draw = t3 - t2;
    // Draws the frame a second time, after the last clock reading, so that copying the pixels out
    // is not part of the times.
    if (pixels) *pixels = render();
    return t;
}

bool write_png(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgba, std::uint32_t width,
               std::uint32_t height) {
    // The product is widened to size_t first: in 32 bits, 65536 x 65536 x 4 would wrap to 0. An
    // empty picture of a nonzero size is refused here too.
    if (rgba.size() != std::size_t{width} * height * 4) return false;
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // Runs write a picture a frame: zlib's default level took 0.2 s of a
    // 0.01 s frame. The pixels are the same either way.
    image.flags = PNG_IMAGE_FLAG_FAST;
    // The zeros mean no conversion to 8 bits and rows packed without padding, which is how render
    // lays them out.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// width and height are written only on success; on failure they keep the caller's values.
std::optional<std::vector<std::uint8_t>> read_png(const std::filesystem::path& path, std::uint32_t& width,
                                                  std::uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Has to come between the two reads: PNG_IMAGE_SIZE depends on the format, and libpng converts
    // whatever the file holds to it, 4 bytes a pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    width = image.width;
    height = image.height;
    return px;
}

}  // namespace pennon_loading::testing
