// pennon_harness --renderer gpu against --renderer cpu on a movie the
// SWF-building library writes with cacheAsBitmap clips: plain, with an opaque
// background and one too large for the cache atlas, moving each frame; every
// pixel agrees within 2 per channel. Then clips with filters (blur, glow,
// drop shadow), drawn on the GPU through its cache and filter passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/switches.hpp"
#include "core/loading/tests/headless.hpp"
#include "swfbuild/swf_builder.hpp"

namespace harness_caches_test {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using pennon_loading::testing::read_png;

// Each instance owns a fresh directory and deletes it with everything in it, so anything worth
// keeping must be copied out while the object is alive.
struct CachesTempDir {
    fs::path dir;
    CachesTempDir() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/pennon-caches-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~CachesTempDir() { fs::remove_all(dir); }
};

// Returns the raw status of std::system, where 0 means the harness ran and succeeded. Both output
// streams go to a log beside the `out` folder, named after it.
int run_caches_harness(const fs::path& movie, const fs::path& out, int frames, const char* renderer) {
    const std::string cmd = std::string(HARNESS_EXE) + " '" + movie.string() + "' " + std::to_string(frames) + " '" +
                            out.string() + "' --renderer " + renderer + " >'" + out.string() + ".log' 2>&1";
    return std::system(cmd.c_str());
}

void caches_rect_shape(swfbuild::MovieBuilder& m, std::uint16_t id, swfbuild::Rgba colour, std::int32_t w,
                       std::int32_t h) {
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({0, w, 0, h});
    const auto fill = s.fill(swfbuild::Fill::solid(colour));
    // Edges are relative steps in twips (20 to a pixel) and must add up to zero to close the
    // outline: w, h, -w, -h.
    s.move_to(0, 0).fill1(fill).line_to(w, 0).line_to(0, h).line_to(-w, 0).line_to(0, -h);
    m.define_shape(s);
}

// A clip of two rectangles, cached as a bitmap.
void caches_clip(swfbuild::MovieBuilder& m, std::uint16_t id, std::uint16_t outer, std::uint16_t inner) {
    swfbuild::TagStream t;
    swfbuild::Place a;
    a.version = 3;
    a.depth = 1;
    a.id = outer;
    a.matrix = swfbuild::Matrix::translate(0, 0);
    // Copying `a` carries over the version; the inner rectangle then sits above the outer one, 200
    // twips (10 px) in from its corner.
    swfbuild::Place b = a;
    b.depth = 2;
    b.id = inner;
    b.matrix = swfbuild::Matrix::translate(200, 200);
    t.place(a).place(b).show_frame().end();
    m.define_sprite(id, t);
}

Bytes caches_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(640, 200).frame_rate(10).background({250, 250, 250, 255});
    caches_rect_shape(m, 1, {40, 90, 200, 255}, 1200, 900);
    caches_rect_shape(m, 2, {250, 220, 40, 255}, 400, 300);
    caches_rect_shape(m, 3, {200, 40, 100, 255}, 11000, 600);  // 550 px: past the atlas
    caches_clip(m, 10, 1, 2);
    caches_clip(m, 11, 3, 2);
    struct Clip {
        std::uint16_t id;
        std::int32_t x, y;
        std::optional<swfbuild::Rgba> background;
    };
    // Positions in twips, chosen with the movement below to keep the clips on the 640 x 200 stage:
    // the last starts at 40 px, is 550 px wide and moves 6 px, ending at 596 px.
    const std::vector<Clip> clips{
        {10, 200, 200, std::nullopt},
        {10, 1900, 200, swfbuild::Rgba{230, 230, 230, 255}},
        {10, 3600, 600, std::nullopt},
        {11, 200, 2600, std::nullopt},
        {11, 800, 3200, swfbuild::Rgba{20, 20, 20, 255}},
    };
    for (int f = 0; f < 4; ++f) {
        for (std::size_t i = 0; i < clips.size(); ++i) {
            const Clip& c = clips[i];
            swfbuild::Place p;
            p.version = 3;
            p.depth = static_cast<std::uint16_t>(10 + i);
            // Steps are whole pixels: 40 twips is 2 px to the right each frame, and odd frames sit
            // 1 px lower. At f = 3 a clip is 6 px right and 1 px down from its start.
            p.matrix = swfbuild::Matrix::translate(c.x + f * 40, c.y + (f % 2) * 20);
            // Only the first frame names the character and its cache settings. Later tags move
            // what already stands at that depth, which keeps its other properties, so the depth
            // must stay the same for each clip.
            if (f == 0) {
                p.id = c.id;
                p.cache_as_bitmap = 1;
                p.background = c.background;
            } else {
                p.move = true;
            }
            m.place(p);
        }
        m.show_frame();
    }
    m.end();
    return m.build();
}

struct CachesDifference {
    std::size_t pixels = 0, over = 0;
    int largest = 0;
};

// Counts a pixel once, by its worst channel: differences of 1, 0, 3 and 0 at tolerance 2 add one
// to `over`. Unreadable or unequal pictures record a failure and return zero pixels, which the
// caller's pixel count also rejects.
CachesDifference compare_caches_frame(const fs::path& gpu_png, const fs::path& cpu_png, int tolerance) {
    std::uint32_t gw = 0, gh = 0, cw = 0, ch = 0;
    auto g = read_png(gpu_png, gw, gh);
    auto c = read_png(cpu_png, cw, ch);
    CachesDifference out;
    EXPECT_TRUE(g && c) << gpu_png;
    // EXPECT_TRUE above does not stop the function, so this return is what keeps the empty results
    // from being dereferenced.
    if (!g || !c || gw != cw || gh != ch) {
        ADD_FAILURE() << "sizes " << gw << "x" << gh << " and " << cw << "x" << ch;
        return out;
    }
    for (std::size_t p = 0; p < std::size_t{cw} * ch; ++p) {
        int largest = 0;
        for (int k = 0; k < 4; ++k) largest = std::max(largest, std::abs(int{(*g)[p * 4 + k]} - int{(*c)[p * 4 + k]}));
        ++out.pixels;
        out.largest = std::max(out.largest, largest);
        if (largest > tolerance) ++out.over;
    }
    return out;
}

// Three clips with a filter each, moving each frame.
Bytes filtered_movie() {
    swfbuild::MovieBuilder m(10);
    m.stage(640, 200).frame_rate(10).background({250, 250, 250, 255});
    caches_rect_shape(m, 1, {40, 90, 200, 255}, 1200, 900);
    caches_rect_shape(m, 2, {250, 220, 40, 255}, 400, 300);
    caches_clip(m, 10, 1, 2);
    const std::vector<Bytes> filters{swfbuild::blur_filter(6, 6, 2),
                                     swfbuild::glow_filter({255, 40, 120, 255}, 8, 8, 1.5, 0x20 | 1),
                                     swfbuild::drop_shadow_filter({0, 0, 0, 180}, 5, 5, 0.785, 6, 1, 0x20 | 1)};
    for (int f = 0; f < 4; ++f) {
        for (std::size_t i = 0; i < filters.size(); ++i) {
            swfbuild::Place p;
            p.version = 3;
            p.depth = static_cast<std::uint16_t>(10 + i);
            p.matrix =
                swfbuild::Matrix::translate(400 + static_cast<std::int32_t>(i) * 1900 + f * 40, 600 + (f % 2) * 20);
            if (f == 0) {
                p.id = 10;
                // The filter is given once, and the later moves leave it in place.
                p.filters = {filters[i]};
            } else {
                p.move = true;
            }
            m.place(p);
        }
        m.show_frame();
    }
    m.end();
    return m.build();
}

// The harness's frames of `movie` on both renderers, each frame compared.
void caches_agree(const Bytes& movie, int tolerance) {
    CachesTempDir t;
    {
        // The inner block closes the stream, so the whole movie is on disk before the harness
        // opens it.
        std::ofstream out(t.dir / "movie.swf", std::ios::binary);
        out.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
    }
    // Must match the four frames that both movie builders write.
    constexpr int kFrames = 4;
    // A failed ASSERT returns from this function, skipping the comparison and the dump below; the
    // directory is still removed.
    ASSERT_EQ(run_caches_harness(t.dir / "movie.swf", t.dir / "gpu", kFrames, "gpu"), 0);
    ASSERT_EQ(run_caches_harness(t.dir / "movie.swf", t.dir / "cpu", kFrames, "cpu"), 0);
    for (int f = 1; f <= kFrames; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", f);
        const CachesDifference d = compare_caches_frame(t.dir / "gpu" / name, t.dir / "cpu" / name, tolerance);
        std::printf("%s: largest difference %d, %zu of %zu pixels over %d\n", name, d.largest, d.over, d.pixels,
                    tolerance);
        // Ties the check to the 640 x 200 stage of both movies, so that a comparison of nothing
        // cannot pass with zero pixels over.
        EXPECT_EQ(d.pixels, std::size_t{640} * 200) << name;
        EXPECT_EQ(d.over, 0u) << name;
    }
    // Runs after the EXPECT checks, which do not return, so frames that disagree can still be
    // copied out before the directory goes.
    if (const char* keep = pennon::read_switch("PENNON_TEST_DUMP"))
        fs::copy(t.dir, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

TEST(HarnessCaches, CachedClipsAgree) { caches_agree(caches_movie(), 2); }

TEST(HarnessCaches, FilteredClipsAgree) { caches_agree(filtered_movie(), 2); }

}  // namespace

}  // namespace harness_caches_test
