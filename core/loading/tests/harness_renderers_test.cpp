// pennon_harness --renderer gpu against --renderer cpu, frame by frame: a
// movie the SWF-building library writes (PlaceObject3 blend modes, blends
// inside blends, nested masks) and ffmpeg's SWF. Pixels whose neighbours are
// all alike in the CPU picture (flat paint) agree within 2 per channel; edges
// (anti-aliasing of each renderer) are counted and reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"

namespace harness_renderers_test {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using pennon_loading::testing::read_png;

const fs::path kRendererFixtures = LOADING_FIXTURES;

// mkdtemp fills in the X's of the array it is given, so the template is a writable local array and
// not a literal. Each object gets a directory of its own, removed with all it holds at the end of
// the scope, failed assertions included.
struct RendererTempDir {
    fs::path dir;
    RendererTempDir() {
        char tmpl[] = "/tmp/pennon-renderers-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~RendererTempDir() { fs::remove_all(dir); }
};

// The stream closes on return, so the whole movie is on disk before a harness process opens it.
void write_renderer_movie(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Returns the wait status from std::system, not a plain exit code; the callers compare it with 0
// alone.
int run_harness_as(const fs::path& movie, const fs::path& out, int frames, const char* renderer) {
    const std::string cmd = std::string(HARNESS_EXE) + " '" + movie.string() + "' " + std::to_string(frames) + " '" +
                            out.string() + "' --renderer " + renderer + " >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

// Sizes are in twentieths of a pixel: 4000 by 1500 makes 200 by 75 pixels. The line_to steps are
// relative and sum to zero, which closes the outline.
void renderer_rect_shape(swfbuild::MovieBuilder& m, std::uint16_t id, swfbuild::Rgba colour, std::int32_t w,
                         std::int32_t h) {
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({0, w, 0, h});
    const auto fill = s.fill(swfbuild::Fill::solid(colour));
    s.move_to(0, 0).fill1(fill).line_to(w, 0).line_to(0, h).line_to(-w, 0).line_to(0, -h);
    m.define_shape(s);
}

// The first frame places character `id` at the depth. Later frames name no character and set the
// move flag, so the object already there gets a new matrix and keeps its blend mode and clip
// depth. That is why callers set those two on the first frame alone.
swfbuild::Place renderer_placed(std::uint16_t depth, std::uint16_t id, std::int32_t x, std::int32_t y, bool first) {
    swfbuild::Place p;
    p.version = 3;
    p.depth = depth;
    if (first) p.id = id;
    p.move = !first;
    p.matrix = swfbuild::Matrix::translate(x, y);
    return p;
}

// Six frames: bands, a rectangle per blend mode moving right, a Layer clip
// holding an Alpha and an Erase child, a Difference clip holding a Screen
// child, and a mask inside a mask.
Bytes renderer_blend_movie() {
    swfbuild::MovieBuilder m(8);
    m.stage(200, 150).frame_rate(10).background({250, 250, 250, 255});
    renderer_rect_shape(m, 1, {40, 90, 200, 255}, 4000, 1500);
    renderer_rect_shape(m, 2, {230, 120, 40, 190}, 600, 500);
    renderer_rect_shape(m, 3, {20, 200, 120, 255}, 1400, 900);
    renderer_rect_shape(m, 4, {0, 0, 0, 255}, 1000, 1000);  // mask
    renderer_rect_shape(m, 5, {200, 40, 160, 255}, 4000, 3000);
    // Clip 10: Layer, holding a green box and an Alpha and an Erase child.
    swfbuild::TagStream layer;
    layer.place(renderer_placed(1, 3, 0, 0, true));
    swfbuild::Place alpha = renderer_placed(2, 2, 200, 200, true);
    alpha.blend_mode = 11;
    swfbuild::Place erase = renderer_placed(3, 2, 800, 400, true);
    erase.blend_mode = 12;
    layer.place(alpha).place(erase).show_frame().end();
    m.define_sprite(10, layer);
    // Clip 11: Difference, holding a Screen child.
    swfbuild::TagStream diff;
    diff.place(renderer_placed(1, 3, 0, 0, true));
    swfbuild::Place screen = renderer_placed(2, 2, 500, 300, true);
    screen.blend_mode = 4;
    diff.place(screen).show_frame().end();
    m.define_sprite(11, diff);
    // Alpha (11) and Erase (12) are left out because they act on the buffer of a Layer parent,
    // which clip 10 gives them. The loop below counts to 11, the length of this array.
    const std::uint8_t modes[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14};
    for (int f = 0; f < 6; ++f) {
        const bool first = f == 0;
        // The band spans y 300 to 1800. The blend rectangles are 500 high at y 100 and 1400, so
        // each row straddles an edge of it and blends with both band and background.
        m.place(renderer_placed(1, 1, 0, 300, first));
        for (int i = 0; i < 11; ++i) {
            // Six to a row, two pixels further right each frame: i = 7 at f = 2 gives x = 650 + 80
            // = 730 and y = 1300 + 100 = 1400.
            swfbuild::Place p = renderer_placed(static_cast<std::uint16_t>(10 + i), 2, (i % 6) * 650 + f * 40,
                                                (i / 6) * 1300 + 100, first);
            if (first) p.blend_mode = modes[i];
            m.place(p);
        }
        swfbuild::Place l = renderer_placed(30, 10, 200 + f * 60, 1900, first);
        if (first) l.blend_mode = 2;
        // The two clips close in on each other without overlapping: at f = 5 the Layer's box ends
        // at 500 + 1400 = 1900, where this one starts.
        swfbuild::Place d = renderer_placed(31, 11, 2200 - f * 60, 1800, first);
        if (first) d.blend_mode = 7;
        m.place(l).place(d);
        // A mask (depths 41-45) and, inside it, another (42-43) over a moving band.
        swfbuild::Place outer = renderer_placed(40, 4, 2800, 200, first);
        if (first) outer.clip_depth = 45;
        swfbuild::Place inner = renderer_placed(41, 4, 3000 - f * 50, 500, first);
        if (first) inner.clip_depth = 43;
        // Depth 42 shows where both masks overlap: at f = 0 that is x 3000 to 3800, y 500 to 1200.
        // Depth 44 lies past the inner mask's range, so the outer one alone clips it.
        m.place(outer).place(inner).place(renderer_placed(42, 5, 2500 + f * 30, 0, first));
        m.place(renderer_placed(44, 3, 2900, 600, first));
        m.show_frame();
    }
    m.end();
    return m.build();
}

// Channel differences run from 0 to 255. `flat_over` is a part of `flat`; `edges_over` counts
// pixels outside it.
struct RendererDifference {
    std::size_t flat = 0, flat_over = 0, edges_over = 0;
    int largest_flat = 0;
};

// `w` and `h` are set once both pictures are read, and otherwise keep the caller's values. A gtest
// ASSERT cannot be used in a function that returns a value, hence the EXPECTs followed by explicit
// returns.
RendererDifference compare_renderer_frame(const fs::path& gpu_png, const fs::path& cpu_png, std::uint32_t& w,
                                          std::uint32_t& h) {
    std::uint32_t gw = 0, gh = 0, cw = 0, ch = 0;
    auto g = read_png(gpu_png, gw, gh);
    auto c = read_png(cpu_png, cw, ch);
    RendererDifference out;
    EXPECT_TRUE(g && c) << gpu_png;
    if (!g || !c) return out;
    EXPECT_EQ(gw, cw);
    EXPECT_EQ(gh, ch);
    w = cw;
    h = ch;
    // `at` below uses the CPU picture's width as the stride for both pictures, so unequal sizes
    // must not get past here.
    if (gw != cw || gh != ch) return out;
    auto at = [&](const std::vector<std::uint8_t>& p, std::uint32_t x, std::uint32_t y, int k) {
        return int{p[(std::size_t{y} * cw + x) * 4 + k]};
    };
    for (std::uint32_t y = 0; y < ch; ++y)
        for (std::uint32_t x = 0; x < cw; ++x) {
            // Border pixels lack a full set of neighbours and count as edges. This also keeps the
            // 3 by 3 reads below inside the picture, since the loops stop as soon as `flat` is
            // false.
            bool flat = x > 0 && y > 0 && x + 1 < cw && y + 1 < ch;
            for (int dy = -1; flat && dy <= 1; ++dy)
                for (int dx = -1; flat && dx <= 1; ++dx)
                    for (int k = 0; k < 4; ++k)
                        if (at(*c, x + dx, y + dy, k) != at(*c, x, y, k)) flat = false;
            int largest = 0;
            // The worst of the four channels decides, alpha included: 100 against 102 passes, 100
            // against 103 counts as over.
            for (int k = 0; k < 4; ++k) largest = std::max(largest, std::abs(at(*g, x, y, k) - at(*c, x, y, k)));
            if (flat) {
                ++out.flat;
                out.largest_flat = std::max(out.largest_flat, largest);
                if (largest > 2) ++out.flat_over;
            } else if (largest > 2) {
                ++out.edges_over;
            }
        }
    return out;
}

// Both runs must succeed before a picture is read; their outputs go to separate directories
// because the frame names are the same.
void compare_renderer_movie(const fs::path& movie, int frames, std::uint32_t want_w, std::uint32_t want_h) {
    RendererTempDir t;
    ASSERT_EQ(run_harness_as(movie, t.dir / "gpu", frames, "gpu"), 0);
    ASSERT_EQ(run_harness_as(movie, t.dir / "cpu", frames, "cpu"), 0);
    for (int f = 1; f <= frames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", f);
        std::uint32_t w = 0, h = 0;
        const RendererDifference d = compare_renderer_frame(t.dir / "gpu" / name, t.dir / "cpu" / name, w, h);
        EXPECT_EQ(w, want_w);
        EXPECT_EQ(h, want_h);
        std::printf("%s %s: %zu flat pixels, largest difference %d, %zu over 2; %zu edge pixels over 2\n",
                    movie.filename().c_str(), name, d.flat, d.largest_flat, d.flat_over, d.edges_over);
        // For 200 by 150 the bar is 7500, so at least 7501 flat pixels are needed. Without it, a
        // picture with no flat paint would pass the next check with a count of zero. Edge
        // differences are printed above but fail nothing.
        EXPECT_GT(d.flat, std::size_t{w} * h / 4) << name;  // enough flat paint to say something
        EXPECT_EQ(d.flat_over, 0u) << name;
    }
}

TEST(HarnessRenderers, BlendModesAndNestedMasksAgree) {
    RendererTempDir t;
    write_renderer_movie(t.dir / "blends.swf", renderer_blend_movie());
    compare_renderer_movie(t.dir / "blends.swf", 6, 200, 150);
}

// The fixture is read where it lies; the pictures go to the comparison's own temporary directory.
TEST(HarnessRenderers, FfmpegsMovieAgrees) { compare_renderer_movie(kRendererFixtures / "testsrc.swf", 5, 160, 120); }

}  // namespace

}  // namespace harness_renderers_test
