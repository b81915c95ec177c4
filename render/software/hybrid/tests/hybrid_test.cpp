/*
 * Tests the hybrid renderer on the CPU, from its switches to the copy of a picture into the
 * window. Parsers and size helpers are called directly, while whole frames go through a backend
 * whose picture hook or inspect() tells what came of them. The upload tests skip the backend and
 * give hand-made pixels to a fake window target that keeps every write. Switches are set through
 * EnvVar, and the memory test also changes the log filter, the bitmap byte count and the ceiling's
 * level, which belong to the whole process and have to be put back. Time moves by a manual clock
 * where a wait is tested.
 */
#include "render/software/hybrid/hybrid_backend.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/log.hpp"
#include "base/log_filter.hpp"
#include "base/log_writer.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/clock.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/tests/env_var.hpp"
#include "testlib/logs/log_lines.hpp"

namespace hybrid_test {

namespace {

namespace pr = pennon_render;
namespace hy = pennon_render_software::hybrid;
using pennon_render_software::engine::PixelRect;
using pennon_render_software::testing::EnvVar;

// The hybrid's log lines while alive.
// The hybrid's log lines while alive, but for the router's return policy,
// which every construction tells (the router's tests check it).
struct HybridLines : pennon::testing::LogLines {
    HybridLines() : pennon::testing::LogLines("pennon_render_software::hybrid") {}
    // Hides the base's lines() for callers holding a HybridLines. starting() is still the base's,
    // so it searches the unfiltered lines.
    std::vector<std::string> lines() {
        auto all = pennon::testing::LogLines::lines();
        std::erase_if(all, [](const std::string& l) { return l.starts_with("Router: the faster side draws"); });
        return all;
    }
};

// The switches differ in how strictly they read a value: some drop blanks around it, some only
// ignore case, and an unknown word falls back to the default instead of failing.
TEST(HybridSwitches, ValuesAsTheSwitchesRead) {
    EXPECT_TRUE(hy::enabled_for(std::nullopt));
    EXPECT_FALSE(hy::enabled_for("GPU"));
    EXPECT_FALSE(hy::enabled_for("Gpu"));
    // Case is ignored but blanks are not dropped: with its trailing space this is no longer the
    // one word that turns the hybrid off.
    EXPECT_TRUE(hy::enabled_for("gpu "));
    EXPECT_TRUE(hy::enabled_for("cpu"));

    EXPECT_EQ(hy::parse_route("CPU"), hy::Route::Cpu);
    EXPECT_EQ(hy::parse_route("gpu"), hy::Route::Gpu);
    // Not trimmed either, so the space makes the word unknown and the router keeps choosing.
    EXPECT_EQ(hy::parse_route("cpu "), hy::Route::Auto);
    EXPECT_EQ(hy::parse_route(std::nullopt), hy::Route::Auto);

    // This parser does trim and ignore case. A near miss such as "fit" gives Default, not the
    // closest mode.
    EXPECT_EQ(hy::parse_return(" Fits "), hy::ReturnMode::Fits);
    EXPECT_EQ(hy::parse_return("faster"), hy::ReturnMode::Faster);
    EXPECT_EQ(hy::parse_return("fit"), hy::ReturnMode::Default);

    // Only the exact text "0" turns such a switch off; "00" and "off" leave it on.
    EXPECT_TRUE(hy::on_unless_zero("00"));
    EXPECT_TRUE(hy::on_unless_zero(std::nullopt));
    EXPECT_TRUE(hy::on_unless_zero("off"));
    EXPECT_FALSE(hy::on_unless_zero("0"));

    // The four flags stand in the order timing, escape, return_, prior. Words may be parted by
    // commas or plus signs, blanks and empty pieces are skipped, and a word has to match whole:
    // "tim" sets nothing.
    struct Case {
        std::optional<std::string_view> value;
        hy::Old old;
    } cases[] = {
        {"TIMING, PRIOR", {true, false, false, true}},
        {"all", {true, true, true, true}},
        {"tim", {}},
        {"escape+return", {false, true, true, false}},
        {" Return ,+ ", {false, false, true, false}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(hy::Old::parse(c.value), c.old) << c.value.value_or("(unset)");
    EXPECT_EQ((hy::Old{true, false, false, true}.debug()),
              "Old { timing: true, escape: false, return_: false, prior: true }");

    // A value that isn't UTF-8 counts as unset.
    EnvVar bad("PENNON_ROUTE", "\xff\xfe");
    EXPECT_FALSE(hy::env_text("PENNON_ROUTE").has_value());
    // Valid UTF-8 this time, but its first word is unknown. It is passed over without losing the
    // "prior" after it.
    EnvVar good("PENNON_ROUTER_OLD", "pr\xc3\xa9or,prior");
    EXPECT_TRUE(hy::Old::from_env().prior);
}

TEST(HybridSwitches, DrawnSizeRoundsHalfAwayFromZeroAndKeepsOnePixel) {
    // 3 * 0.5 = 1.5 rounds up to 2. 3 * 0.1 = 0.3 would round to 0 and is kept at 1, so a small
    // picture never gets an empty side.
    struct Case {
        std::uint32_t w, h;
        float scale;
        std::uint32_t dw, dh;
    } cases[] = {
        {3, 3, 0.5f, 2, 2},
        {3, 3, 0.1f, 1, 1},
        {640, 480, 0.75f, 480, 360},
        {640, 480, 1.0f, 640, 480},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hy::drawn_size(c.w, c.h, c.scale), std::make_pair(c.dw, c.dh)) << c.w << " " << c.scale;
    }
}

TEST(HybridSwitches, BandsCoveringEveryRowAreAWholePicture) {
    using R = std::vector<PixelRect>;
    // Rows 0 to 3 and 4 to 9 meet with no gap, so the two bands make up the whole picture.
    EXPECT_TRUE(hy::drawn_whole(R{{0, 0, 10, 4}, {0, 4, 10, 6}}, 10, 10));
    // Neither order nor overlap matters: rows 6 to 9 come first, rows 0 to 6 last, and the single
    // pixel between them adds nothing.
    EXPECT_TRUE(hy::drawn_whole(R{{0, 6, 10, 4}, {2, 2, 1, 1}, {0, 0, 10, 7}}, 10, 10));
    // Row 4 is in neither band.
    EXPECT_FALSE(hy::drawn_whole(R{{0, 0, 10, 4}, {0, 5, 10, 5}}, 10, 10));
    // Every row is touched, but column 9 is left out, so the band doesn't count.
    EXPECT_FALSE(hy::drawn_whole(R{{0, 0, 9, 10}}, 10, 10));
    EXPECT_FALSE(hy::drawn_whole(R{}, 10, 10));
}

// What the picture hook was given: both vectors grow by one entry for each picture shown, so equal
// indexes belong to the same picture.
struct Shown {
    std::vector<std::vector<PixelRect>> rects;
    std::vector<std::uint32_t> first_pixel;
};

// A frame with one rectangle moved 2 pixels right and down, at 20 twips to the pixel. Pixel 0
// therefore keeps the clear colour, which the first_pixel checks rely on. A different shade makes
// the next frame differ from the last.
pr::CommandList frame_with_rect(std::uint8_t shade) {
    pr::CommandList list;
    pr::Matrix m;
    m.a = 4;
    m.d = 2;
    m.tx = swf::Twips{20 * 2};
    m.ty = swf::Twips{20 * 2};
    list.draw_rect(swf::Color{shade, 0, 0, 255}, m);
    return list;
}

// The hook keeps a reference to `shown`, so `shown` must outlive the backend; the tests declare it
// first for that reason. Rectangles and the first pixel are copied out within the call, so nothing
// points into the spans afterwards.
std::unique_ptr<hy::HybridRenderBackend> backend_showing_into(Shown& shown, std::uint32_t w = 16, std::uint32_t h = 8) {
    auto backend = hy::HybridRenderBackend::with_raster_thread_bench(w, h, std::nullopt);
    backend->set_picture_hook([&shown](std::span<const std::uint32_t> pixels, std::uint32_t, std::uint32_t,
                                       std::span<const PixelRect> rects) {
        shown.rects.emplace_back(rects.begin(), rects.end());
        shown.first_pixel.push_back(pixels[0]);
    });
    return backend;
}

TEST(HybridFrames, DrawnInlineEachPictureIsShownAfterItsFrame) {
    // With "0" the picture is drawn and shown inside submit_frame, so each check can follow its
    // submit directly.
    EnvVar inline_drawing("PENNON_RASTER_THREAD", "0");
    Shown shown;
    auto backend = backend_showing_into(shown, 400, 300);
    const swf::Color green{0, 255, 0, 255};
    backend->submit_frame(green, frame_with_rect(200), {});
    ASSERT_EQ(shown.rects.size(), 1u);
    EXPECT_EQ(shown.rects[0], (std::vector<PixelRect>{{0, 0, 400, 300}}));
    EXPECT_EQ(shown.first_pixel[0], 0xff00ff00u);  // the clear colour, red in the low byte
    EXPECT_TRUE(backend->inspect().has_estimate);
    EXPECT_GT(backend->take_pending_show_ms(), -1.0f);

    // Only the moved rectangle's rows and columns change.
    backend->submit_frame(green, frame_with_rect(90), {});
    ASSERT_EQ(shown.rects.size(), 2u);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(shown.rects[1].empty());
    // Each rectangle has to stay under a quarter of the picture, 30000 of 120000 pixels. The width
    // is widened first so that the product is taken in 64 bits.
    for (const auto& r : shown.rects[1]) EXPECT_LT(std::uint64_t{r.width} * r.height, 400u * 300u / 4);
}

TEST(HybridFrames, OnTheRasterThreadAPartFrameIsShownAtTheNextSubmit) {
    EnvVar threaded("PENNON_RASTER_THREAD", "1");
    Shown shown;
    auto backend = backend_showing_into(shown);
    const swf::Color blue{0, 0, 255, 255};
    backend->submit_frame(blue, frame_with_rect(10), {});
    // The first picture is still owed here: the next submit is what shows it, so the count runs
    // one behind the frames.
    EXPECT_TRUE(shown.rects.empty());
    backend->submit_frame(blue, frame_with_rect(20), {});
    ASSERT_EQ(shown.rects.size(), 1u);
    // Blue lies in the third byte, so opaque blue reads 0xffff0000.
    EXPECT_EQ(shown.first_pixel[0], 0xffff0000u);

    // A viewport change draws the next three frames whole, each shown at once.
    backend->set_viewport_dimensions({12, 6, 1.0});
    EXPECT_EQ(backend->inspect().whole_frames_left, 3);
    for (int i = 0; i < 3; ++i) {
        const std::size_t before = shown.rects.size();
        backend->submit_frame(blue, frame_with_rect(static_cast<std::uint8_t>(30 + i)), {});
        EXPECT_EQ(shown.rects.back(), (std::vector<PixelRect>{{0, 0, 12, 6}})) << i;
        // Growth is asked for, not exactly one more: the part frame submitted before the viewport
        // change may still be waiting when the first whole frame comes.
        EXPECT_GT(shown.rects.size(), before);
    }
    // Each whole frame took one off the three, and later frames may be drawn in part again.
    EXPECT_EQ(backend->inspect().whole_frames_left, 0);
}

TEST(HybridFrames, APictureLeftOutOfTheWindowIsCounted) {
    EnvVar inline_drawing("PENNON_RASTER_THREAD", "0");
    auto backend = hy::HybridRenderBackend::with_raster_thread_bench(8, 8, std::nullopt);
    // Both frames below are still drawn; only showing them is left out, and each adds one to
    // not_shown.
    backend->set_leave_window(true);
    backend->submit_frame(swf::Color{1, 2, 3, 255}, frame_with_rect(1), {});
    backend->submit_frame(swf::Color{1, 2, 3, 255}, frame_with_rect(2), {});
    EXPECT_EQ(backend->inspect().not_shown, 2u);
}

TEST(HybridFrames, RoutePinsAnswerOnTheCpu) {
    EnvVar inline_drawing("PENNON_RASTER_THREAD", "0");
    {
        // The scope ends this pin before the next block sets its own, and the backend built under
        // it goes with it.
        EnvVar route("PENNON_ROUTE", "CPU");
        HybridLines lines;
        auto backend = hy::HybridRenderBackend::with_raster_thread_bench(8, 8, std::nullopt);
        backend->submit_frame(swf::Color{0, 0, 0, 255}, frame_with_rect(1), {});
        const auto state = backend->inspect();
        EXPECT_EQ(state.route, hy::Route::Cpu);
        // A pin to the CPU is also kept as the reason why the GPU side's drawing is off, in the
        // words of the switch.
        EXPECT_EQ(state.raster_off, std::optional<std::string>("PENNON_ROUTE=cpu"));
        EXPECT_FALSE(state.has_estimate);  // no work figures under a pin
        EXPECT_EQ(lines.lines(), (std::vector<std::string>{"PENNON_ROUTE: frames go to the Cpu"}));
    }
    {
        EnvVar route("PENNON_ROUTE", "gpu");
        // "all" sets the four flags at once, which is why the logged line below shows each of them
        // as true.
        EnvVar old("PENNON_ROUTER_OLD", "all");
        HybridLines lines;
        Shown shown;
        auto backend = backend_showing_into(shown);
        backend->submit_frame(swf::Color{0, 0, 0, 255}, frame_with_rect(1), {});
        backend->submit_frame(swf::Color{0, 0, 0, 255}, frame_with_rect(2), {});
        const auto state = backend->inspect();
        // The pin is remembered as the route, yet the side that draws is still the CPU.
        EXPECT_EQ(state.side, hy::Side::Cpu);
        EXPECT_FALSE(state.drew_on_gpu);
        // Without the window's device set there is no GPU to pin frames to.
        EXPECT_FALSE(state.raster_off.has_value());
        EXPECT_EQ(shown.rects.size(), 2u);  // both frames drawn and shown on the CPU
        EXPECT_EQ(lines.lines(),
                  (std::vector<std::string>{
                      "PENNON_ROUTER_OLD: the router's old ways for Old { timing: true, escape: true, return_: true, "
                      "prior: true }",
                      "PENNON_ROUTE: frames go to the Gpu"}));
    }
}

// CPU pixels well below their peak go back to the system once memory is tight
// and the figure held still for 2 s.
TEST(HybridFrames, CpuPixelsFarBelowTheirPeakAreGivenBack) {
    EnvVar inline_drawing("PENNON_RASTER_THREAD", "0");
    // The log filter, the byte count and the ceiling's level are shared by the process and
    // restored by hand at the end. The checks in between are EXPECTs, since a failed ASSERT would
    // return early and leave them changed for later tests.
    const auto old_filter = pennon::log::current_filter();
    pennon::log::set_filter(pennon::log::parse_filter("warn,pennon_render_software::hybrid=debug").filter);
    const std::uint64_t kept_bytes = pennon_render_software::BITMAP_BYTES.load();
    pennon_memory::memory_ceiling::set_level(1);
    constexpr std::uint64_t MiB = 1u << 20;
    // Both cases fall to 200 MiB. From 240 the drop is 40 MiB and nothing is given back; from 300
    // it is 100 MiB, the figure named in the logged line.
    struct Case {
        std::uint64_t peak;
        bool given;
    } cases[] = {{240 * MiB, false}, {300 * MiB, true}};
    for (const auto& c : cases) {
        pennon_platform::ManualClock clock;
        HybridLines lines;
        auto backend = hy::HybridRenderBackend::with_raster_thread_bench(8, 8, std::nullopt);
        // Stored once the backend exists, so that whatever its construction may count is
        // overwritten before the first frame reads the figure as its peak.
        pennon_render_software::BITMAP_BYTES.store(c.peak);
        backend->submit_frame(swf::Color{0, 0, 0, 255}, frame_with_rect(1), {});
        pennon_render_software::BITMAP_BYTES.store(200 * MiB);
        // The second frame is the first to see the lower figure, so the 2 s of stillness can't
        // have passed yet.
        clock.advance(std::chrono::milliseconds(100));
        backend->submit_frame(swf::Color{0, 0, 0, 255}, frame_with_rect(2), {});
        // The memory check's own lines at the level's rise aren't this test's.
        const std::string give_back = "The CPU side's pixels";
        EXPECT_TRUE(lines.starting(give_back).empty());  // the figure just moved
        // 2.1 s after the frame that saw the drop, just over the 2 s needed.
        clock.advance(std::chrono::milliseconds(2100));
        backend->submit_frame(swf::Color{0, 0, 0, 255}, frame_with_rect(3), {});
        const std::vector<std::string> said{
            "The CPU side's pixels take 100 MB less than lately: giving the memory back"};
        EXPECT_EQ(lines.starting(give_back), c.given ? said : std::vector<std::string>{}) << (c.peak >> 20);
        // Giving back lowers the peak to the present 200 MiB, so the same drop isn't counted
        // again. Without it the old peak stands.
        EXPECT_EQ(backend->inspect().cpu_pixels_peak, c.given ? 200 * MiB : c.peak);
    }
    pennon_memory::memory_ceiling::set_level(0);
    pennon_render_software::BITMAP_BYTES.store(kept_bytes);
    pennon::log::set_filter(old_filter);
}

TEST(HybridFrames, AnOldSlowerNoteIsDeleted) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const auto folder = std::filesystem::temp_directory_path() / ("pennon-hybrid-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "graphics");
    { std::ofstream(folder / "graphics" / "gpu-slower") << "slower=1\n"; }
    // Listening has to begin before the backend is built: no frame is submitted here, so the line
    // comes from the construction itself.
    HybridLines lines;
    auto backend = hy::HybridRenderBackend::with_raster_thread_bench(4, 4, folder);
    EXPECT_FALSE(std::filesystem::exists(folder / "graphics" / "gpu-slower"));
    // Stops the test before the index below could reach into an empty list.
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_NE(lines.lines()[0].find("(KX-130)"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// A target that keeps what was written, in its own format.
class FakeTarget final : public hy::WindowTarget {
public:
    FakeTarget(std::uint32_t w, std::uint32_t h, hy::TargetFormat f) : w_(w), h_(h), format_(f), bytes(w * h * 4, 0) {}
    bool lost() const override { return is_lost; }
    void replace_lost_device() override {
        is_lost = false;
        ++replaced;
    }
    std::uint32_t width() const override { return w_; }
    std::uint32_t height() const override { return h_; }
    hy::TargetFormat format() const override { return format_; }
    // The same name whatever format() says; the test for an unsupported format looks for it in the
    // log line.
    std::string_view format_name() const override { return "Rg11b10Float"; }
    // Notes the rectangle, then copies rows that lie tightly packed, width * 4 bytes apart, to
    // their place in rows of w_ * 4 bytes. Nothing is clipped here: a rectangle reaching past the
    // target would write outside `bytes`, so the uploader has to cut it first.
    void write(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows,
               std::span<const std::uint8_t> data) override {
        writes.push_back({x, y, width, rows});
        // write_with passes no data, to have its rectangle noted without a copy.
        if (data.empty()) return;
        for (std::uint32_t r = 0; r < rows; ++r) {
            std::copy_n(data.data() + std::size_t{r} * width * 4, width * 4,
                        bytes.data() + (std::size_t{y + r} * w_ + x) * 4);
        }
    }
    // With `takes_fills`, rows are converted into a staging of its own whose
    // rows lie `kFillPad` bytes further apart than the write's.
    bool write_with(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows,
                    const RowsFill& fill) override {
        // Refusing before `fill` is called leaves the caller to convert the rows itself and hand
        // them to write().
        if (!takes_fills) return false;
        const std::size_t pitch = std::size_t{width} * 4 + kFillPad;
        // The 0xcd bytes show up in a comparison if the fill leaves part of a row unwritten.
        std::vector<std::uint8_t> staging(pitch * rows, 0xcd);
        fill(staging.data(), pitch);
        ++fills;
        write(x, y, width, rows, {});
        for (std::uint32_t r = 0; r < rows; ++r)
            std::copy_n(staging.data() + r * pitch, width * 4, bytes.data() + (std::size_t{y + r} * w_ + x) * 4);
        return true;
    }
    void submit() override { ++submits; }

    // Not zero, so that a fill which ignores the pitch it is given puts its second row in the
    // wrong place. A row 8 pixels wide has a pitch of 32 + 12 = 44 bytes.
    static constexpr std::size_t kFillPad = 12;
    bool takes_fills = false;
    int fills = 0;
    bool is_lost = false;
    int replaced = 0;
    int submits = 0;
    std::vector<PixelRect> writes;

private:
    std::uint32_t w_, h_;
    hy::TargetFormat format_;

public:
    std::vector<std::uint8_t> bytes;
};

TEST(WindowUpload, ClipsBandsAndSwapsForBgra) {
    const std::uint32_t W = 8, H = 100;
    std::vector<std::uint32_t> pixels(W * H);
    // The pixel's index goes into blue, over a fixed green of 0x20 and red of 0x10, so a byte read
    // back tells both its channel and the pixel it came from.
    for (std::uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | (i & 0xff) << 16 | 0x20 << 8 | 0x10;
    bool said = false;

    FakeTarget rgba(W, 80, hy::TargetFormat::Rgba8);
    const std::vector<PixelRect> rects{{0, 0, 8, 100}, {6, 2, 10, 2}, {20, 0, 4, 4}};
    const auto stats = hy::upload_picture(rgba, {}, pixels, W, H, rects, said);
    // The first is cut to the target's 80 rows in bands of 64; the second to
    // 2 columns; the third lies outside.
    EXPECT_EQ(rgba.writes, (std::vector<PixelRect>{{0, 0, 8, 64}, {0, 64, 8, 16}, {6, 2, 2, 2}}));
    EXPECT_EQ(stats.largest_band, 64u);
    // 80 rows of 8 pixels and 2 rows of 2 make 644 pixels, or 2576 bytes: only what was left after
    // clipping is counted.
    EXPECT_EQ(stats.bytes, (8u * 80 + 2 * 2) * 4);
    // One submit covers all three writes.
    EXPECT_EQ(rgba.submits, 1);
    EXPECT_EQ(rgba.bytes[0], 0x10);  // as drawn: red first
    EXPECT_EQ(rgba.bytes[2], 0x00);

    FakeTarget bgra(W, H, hy::TargetFormat::Bgra8);
    hy::upload_picture(bgra, {}, pixels, W, H, std::vector<PixelRect>{{0, 0, 8, 100}}, said);
    // Pixel 5 of row 0, whose blue is its index.
    EXPECT_EQ(bgra.bytes[4 * 5 + 0], 5);  // blue where red was
    EXPECT_EQ(bgra.bytes[4 * 5 + 1], 0x20);
    EXPECT_EQ(bgra.bytes[4 * 5 + 2], 0x10);
    EXPECT_EQ(bgra.bytes[4 * 5 + 3], 0xff);

    FakeTarget odd(W, H, hy::TargetFormat::Other);
    HybridLines lines;
    // `said` is carried from call to call, so the second try is silent and the log holds one line.
    hy::upload_picture(odd, {}, pixels, W, H, rects, said);
    hy::upload_picture(odd, {}, pixels, W, H, rects, said);
    EXPECT_TRUE(odd.writes.empty());
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{"Can't upload the picture into a Rg11b10Float target"}));

    FakeTarget lost(W, H, hy::TargetFormat::Rgba8);
    lost.is_lost = true;
    // A lost device is replaced in this call, but this picture isn't written; it takes a later
    // upload to fill the new target.
    hy::upload_picture(lost, {}, pixels, W, H, rects, said);
    EXPECT_TRUE(lost.writes.empty());
    EXPECT_EQ(lost.replaced, 1);
}

TEST(WindowUpload, BgraRowsOfAnyWidthAndStartMatchTheBytewiseSwap) {
    // Rows are swapped four pixels at a time, then one: every width and start
    // column against the plain byte order.
    const std::uint32_t W = 41, H = 3;
    std::vector<std::uint32_t> pixels(W * H);
    std::uint32_t seed = 12345;
    // Unsigned arithmetic wraps, so this gives the same scattered pixels on every run. The alpha
    // byte varies too, and a swap that forces it to 0xff would be caught.
    for (auto& p : pixels) p = seed = seed * 1664525u + 1013904223u;
    bool said = false;
    // Converted into a band then written, and converted straight into the target's staging.
    for (const bool fills : {false, true})
        for (std::uint32_t x = 0; x < 5; ++x)
            for (std::uint32_t w = 1; x + w <= W; ++w) {
                FakeTarget bgra(W, H, hy::TargetFormat::Bgra8);
                bgra.takes_fills = fills;
                // The rectangle starts at row 1, so row 0 and the columns beside it have to stay
                // zero; a swap running past its row's end shows up there.
                hy::upload_picture(bgra, {}, pixels, W, H, std::vector<PixelRect>{{x, 1, w, 2}}, said);
                // Proves which path ran: a single fill for both rows, or none when the target
                // refuses.
                ASSERT_EQ(bgra.fills, fills ? 1 : 0);
                ASSERT_EQ(bgra.writes, (std::vector<PixelRect>{{x, 1, w, 2}}));
                for (std::uint32_t y = 0; y < H; ++y)
                    for (std::uint32_t c = 0; c < W; ++c) {
                        const std::uint32_t p = pixels[y * W + c];
                        const bool inside = y >= 1 && c >= x && c < x + w;
                        const std::array<std::uint8_t, 4> want =
                            inside ? std::array<std::uint8_t, 4>{std::uint8_t(p >> 16), std::uint8_t(p >> 8),
                                                                 std::uint8_t(p), std::uint8_t(p >> 24)}
                                   : std::array<std::uint8_t, 4>{};
                        const std::size_t at = (std::size_t{y} * W + c) * 4;
                        const std::array<std::uint8_t, 4> got{bgra.bytes[at], bgra.bytes[at + 1], bgra.bytes[at + 2],
                                                              bgra.bytes[at + 3]};
                        ASSERT_EQ(got, want)
                            << "fills " << fills << " start " << x << " width " << w << " at " << c << "," << y;
                    }
            }
}

TEST(WindowUpload, RowsPerWriteFollowTheSettings) {
    // By default 64 rows go in a write. The first flag alone allows the full height, and with the
    // second a whole picture stops one row short, 499 of 500. The third fits a limit of 4 MiB a
    // write: 2048 pixels are 8 KiB a row, giving 512 rows, while a row of 2^21 pixels takes 8 MiB
    // and still gets its one row.
    struct Case {
        hy::UploadSettings settings;
        std::uint32_t width, height;
        bool whole;
        std::uint32_t rows;
    } cases[] = {
        {{}, 100, 500, false, 64},
        {{true, false, false}, 100, 500, false, 500},
        {{true, true, false}, 100, 500, true, 499},
        {{true, true, false}, 100, 500, false, 500},
        {{true, false, true}, 2048, 1000, false, 512},
        {{false, false, true}, 1u << 21, 10, false, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(hy::rows_per_write(c.settings, c.width, c.height, c.whole), c.rows);
}

}  // namespace

}  // namespace hybrid_test
