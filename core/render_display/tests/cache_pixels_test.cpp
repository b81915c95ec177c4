// Cached drawing against uncached drawing, frame by frame, on the CPU
// renderer: movies with cacheAsBitmap clips that move, turn, scale, carry
// filters and blend modes, nest and mask.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/display/bitmap_cache.hpp"
#include "core/display/ops.hpp"
#include "core/render_display/library_caches.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/render_display/render_object.hpp"
#include "core/timeline/tests/harness.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/swf_builder.hpp"

namespace cache_pixels_test {

namespace {

namespace rd = pennon_render_display;
using pennon_timeline::testing::TimelinePlayer;
using swfbuild::Matrix;

constexpr std::uint32_t W = 400, H = 300;

Matrix turned(double degrees, double scale, std::int32_t x, std::int32_t y) {
    const double r = degrees * M_PI / 180;
    Matrix m;
    m.a = static_cast<std::int32_t>(std::lround(std::cos(r) * scale * 65536));
    m.b = static_cast<std::int32_t>(std::lround(std::sin(r) * scale * 65536));
    m.c = -m.b;
    m.d = m.a;
    m.tx = x;
    m.ty = y;
    return m;
}

// A star-ish polygon with curves, about `size` twips across, with a second colour inside.
void define_blob(swfbuild::MovieBuilder& mb, std::uint16_t id, std::int32_t size, swfbuild::Rgba outer,
                 swfbuild::Rgba inner) {
    swfbuild::ShapeBuilder s(3, id);
    s.bounds({-size, size, -size, size});
    const auto f = s.fill(swfbuild::Fill::solid(outer));
    const auto g = s.fill(swfbuild::Fill::solid(inner));
    const std::int32_t q = size / 2;
    // Inside the declared bounds: caches are cut to them.
    s.move_to(-size, 0).fill1(f).curve_to(0, -size, size, 0).line_to(q, q).line_to(q, q).curve_to(0, size, -size, 0);
    s.line_to(-q, -q).line_to(-q, -q);
    s.move_to(-q, -q).fill1(g).line_to(size, 0).line_to(0, size).line_to(-size, 0).line_to(0, -size);
    mb.define_shape(s);
}

swfbuild::Place place(std::uint16_t depth, std::uint16_t id, Matrix m, bool cached) {
    swfbuild::Place p;
    p.version = 3;
    p.depth = depth;
    p.id = id;
    p.matrix = m;
    if (cached) p.cache_as_bitmap = 1;
    return p;
}

swfbuild::Place move(std::uint16_t depth, Matrix m) {
    swfbuild::Place p;
    p.version = 3;
    p.depth = depth;
    p.move = true;
    p.matrix = m;
    return p;
}

struct CacheRun {
    explicit CacheRun(const swfbuild::MovieBuilder& mb, bool caches)
        : player(mb), backend(pennon_render_software::SoftwareRenderBackend::with_thread(W, H)), caches(caches) {
        backend->set_viewport_dimensions({W, H, 1.0});
        frame.slots = &slots;
    }
    std::vector<std::uint32_t> next() {
        player.tick();
        rd::FrameInput input;
        input.use_bitmap_cache = caches;
        input.cache_frame = &frame;
        player.run([&](pennon_core::UpdateContext& ctx) {
            rd::render_frame(*pennon_display::stage_of(ctx), *backend, {255, 255, 255, 255}, input);
        });
        backend->wait();
        std::lock_guard guard(backend->framebuffer()->lock);
        return backend->framebuffer()->pixels;
    }
    TimelinePlayer player;
    std::unique_ptr<pennon_render_software::SoftwareRenderBackend> backend;
    bool caches;
    rd::LibraryCaches slots;
    rd::CacheFrame frame;
};

int channel_diff(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int k = 0; k < 32; k += 8) most = std::max(most, std::abs(int((a >> k) & 255) - int((b >> k) & 255)));
    return most;
}

struct Difference {
    int interior = 0;          // largest difference where the uncached picture is flat around the pixel
    std::size_t edge_off = 0;  // edge pixels outside the range of their uncached neighbourhood
    std::size_t drawn = 0;     // pixels that are not the background
};

// Interiors must agree within the tolerance; an edge pixel may take any value
// its uncached 3x3 neighbourhood spans (a cached texture sits on whole pixels,
// so its edges may lie up to half a pixel from where direct drawing puts them).
Difference compare(const std::vector<std::uint32_t>& cached, const std::vector<std::uint32_t>& direct) {
    Difference d;
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x) {
            const std::uint32_t v = direct[y * W + x];
            if ((v & 0xFFFFFF) != 0xFFFFFF) ++d.drawn;
            bool flat = true;
            int lo[4] = {255, 255, 255, 255}, hi[4] = {0, 0, 0, 0};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = int(x) + dx, ny = int(y) + dy;
                    if (nx < 0 || ny < 0 || nx >= int(W) || ny >= int(H)) continue;
                    const std::uint32_t n = direct[ny * W + nx];
                    flat = flat && n == v;
                    for (int k = 0; k < 4; ++k) {
                        lo[k] = std::min(lo[k], int((n >> (8 * k)) & 255));
                        hi[k] = std::max(hi[k], int((n >> (8 * k)) & 255));
                    }
                }
            const std::uint32_t c = cached[y * W + x];
            if (flat) {
                d.interior = std::max(d.interior, channel_diff(c, v));
                continue;
            }
            for (int k = 0; k < 4; ++k) {
                const int ch = int((c >> (8 * k)) & 255);
                if (ch < lo[k] - 2 || ch > hi[k] + 2) {
                    ++d.edge_off;
                    break;
                }
            }
        }
    return d;
}

// The stage drawn as BitmapData.draw draws: no caches, filters run by the offscreen filtered path.
std::vector<std::uint32_t> filtered_reference(TimelinePlayer& player) {
    auto backend = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    backend->set_viewport_dimensions({W, H, 1.0});
    player.run([&](pennon_core::UpdateContext& ctx) {
        rd::RenderContext rc(*backend);
        rc.is_offscreen = true;
        rc.use_bitmap_cache = false;
        const auto stage = *pennon_display::stage_of(ctx);
        // At the stage's own scale, as the frames compared with it are drawn.
        rc.transform_stack.push(pennon_render::Transform{});
        rd::render_base(stage, rc, rd::kChildOptions);
        backend->submit_frame({255, 255, 255, 255}, std::move(rc.commands), {});
    });
    backend->wait();
    std::lock_guard guard(backend->framebuffer()->lock);
    return backend->framebuffer()->pixels;
}

void expect_same_frames(const swfbuild::MovieBuilder& mb, int frames, std::size_t edge_allowance) {
    CacheRun cached(mb, true), direct(mb, false);
    for (int f = 0; f < frames; ++f) {
        const auto a = cached.next(), b = direct.next();
        const auto d = compare(a, b);
        if (const char* dump = std::getenv("CACHE_TEST_DUMP")) {
            for (int k = 0; k < 2; ++k) {
                const auto& px = k == 0 ? a : b;
                const std::string path = std::string(dump) + "/f" + std::to_string(f) + (k == 0 ? "c" : "d") + ".ppm";
                FILE* out = std::fopen(path.c_str(), "wb");
                std::fprintf(out, "P6 %u %u 255\n", W, H);
                for (auto v : px) {
                    const unsigned char rgb[3] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                                  static_cast<unsigned char>(v >> 16)};
                    std::fwrite(rgb, 1, 3, out);
                }
                std::fclose(out);
            }
        }
        EXPECT_GT(d.drawn, 500u) << "frame " << f;
        EXPECT_LE(d.interior, 2) << "frame " << f;
        EXPECT_LE(d.edge_off, edge_allowance) << "frame " << f;
    }
    // The cached run drew through cache textures.
    EXPECT_GE(cached.slots.size(), 4u);
    EXPECT_EQ(direct.slots.size(), 0u);
}

}  // namespace

// Clips moved by whole and half pixels, turned, scaled, faded, blended and
// filtered, one nested inside another, one masked, as frames of one movie.
TEST(CachePixels, CachedClipsDrawAsUncachedFrameByFrame) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(W, H);
    mb.background({255, 255, 255, 255});
    define_blob(mb, 1, 600, {200, 40, 40, 255}, {40, 40, 200, 200});
    define_blob(mb, 2, 400, {30, 160, 60, 255}, {240, 200, 40, 255});
    // Sprite 10: two blobs, the inner one cached.
    swfbuild::TagStream inner;
    inner.place(place(1, 1, Matrix::translate(0, 0), false)).place(place(2, 2, Matrix::translate(500, 300), true));
    inner.show_frame().end();
    mb.define_sprite(10, inner);

    // Filters are drawn only through caches: they are compared in a test of their own.
    auto faded = place(3, 10, Matrix::translate(5200, 1600), true);
    faded.cxform = swfbuild::CxForm{{256, 200, 150, 256}, {0, 0, 0, 0}};
    auto multiply = place(4, 2, Matrix::translate(3000, 4200), true);
    multiply.blend_mode = 3;  // multiply (stored +1)
    auto mask = place(5, 1, turned(20, 1.2, 6000, 4200), false);
    mask.clip_depth = 6;
    auto masked = place(6, 10, Matrix::translate(6400, 4400), true);

    mb.place(place(1, 10, Matrix::translate(1200, 1200), true))
        .place(place(2, 1, turned(15, 1.0, 2800, 1400), true))
        .place(faded)
        .place(multiply)
        .place(mask)
        .place(masked)
        .show_frame();
    // Moves by whole pixels, half pixels, turns, scales.
    const std::int32_t steps[][2] = {{60, 0}, {70, 10}, {-30, 45}, {100, -20}, {0, 0}, {13, 7}};
    for (int f = 0; f < 6; ++f) {
        mb.place(move(1, Matrix::translate(1200 + steps[f][0] * (f + 1), 1200 + steps[f][1])));
        mb.place(move(2, turned(15 + f * 7, 1.0 + f * 0.1, 2800, 1400)));
        mb.place(move(3, Matrix::translate(5200 - 40 * f, 1600 + 30 * f)));
        mb.place(move(4, Matrix::translate(3000 + 10 * f, 4200)));
        mb.place(move(6, Matrix::translate(6400 - 20 * f, 4400 + 20 * f)));
        mb.show_frame();
    }
    expect_same_frames(mb, 7, 0);
}

// A cached clip much larger than the screen, clipped to it, moved by whole
// pixels: its texture scrolls, drawing only the exposed bands.
TEST(CachePixels, ScrolledCacheDrawsAsUncached) {
    swfbuild::MovieBuilder mb(13);
    mb.stage(W, H);
    mb.background({255, 255, 255, 255});
    define_blob(mb, 1, 600, {200, 40, 40, 255}, {40, 40, 200, 200});
    define_blob(mb, 2, 400, {30, 160, 60, 255}, {240, 200, 40, 255});
    swfbuild::TagStream grid;
    std::uint16_t depth = 1;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            grid.place(
                place(depth++, (x + y) % 2 ? 1 : 2, turned(x * 9 + y * 5, 1.0, x * 2400 + 700, y * 2200 + 700), false));
    grid.show_frame().end();
    mb.define_sprite(10, grid);
    mb.place(place(1, 10, Matrix::translate(-4000, -3000), true)).show_frame();
    const std::int32_t moves[][2] = {{100, 0}, {0, 60}, {-140, -40}, {0, 0}, {200, 100}, {-60, 0}};
    std::int32_t x = -4000, y = -3000;
    for (const auto& m : moves) {
        x += m[0];
        y += m[1];
        mb.place(move(1, Matrix::translate(x, y))).show_frame();
    }
    CacheRun cached(mb, true), direct(mb, false);
    for (int f = 0; f < 7; ++f) {
        const auto d = compare(cached.next(), direct.next());
        EXPECT_GT(d.drawn, 10000u) << "frame " << f;
        EXPECT_LE(d.interior, 2) << "frame " << f;
        EXPECT_EQ(d.edge_off, 0u) << "frame " << f;
    }
    EXPECT_GE(cached.frame.scrolled, 4u);
}

// Filters are drawn only through caches on the stage; BitmapData.draw runs
// them itself. The two agree: a cached clip with a blur and one with a glow
// against the same clips drawn by the offscreen filtered path.
TEST(CachePixels, FilteredCachesDrawAsTheFilteredPathOfDraw) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(W, H);
    mb.background({255, 255, 255, 255});
    define_blob(mb, 1, 600, {200, 40, 40, 255}, {40, 40, 200, 200});
    auto blurred = place(1, 1, Matrix::translate(1600, 1600), true);
    blurred.filters.push_back(swfbuild::blur_filter(6, 6, 1));
    auto glowing = place(2, 1, turned(20, 1.0, 5000, 3000), true);
    glowing.filters.push_back(swfbuild::glow_filter({0, 0, 0, 255}, 8, 8, 1.0, 0x01 | 0x20));
    mb.place(blurred).place(glowing).show_frame();
    CacheRun cached(mb, true);
    const auto ours = cached.next();

    const auto theirs = filtered_reference(cached.player);
    const auto d = compare(ours, theirs);
    EXPECT_GT(d.drawn, 3000u);
    EXPECT_LE(d.interior, 2);
    EXPECT_LE(d.edge_off, 0u);
}

// SWF 10: a filtered clip far wider than the screen is cached only around
// what the screen shows (the old rules' window of about 1024 pixels, snapped
// to 64), and moved by whole pixels it draws as the filtered path draws it.
TEST(CachePixels, OldVersionClippedFilteredCacheDrawsAsTheFilteredPath) {
    swfbuild::MovieBuilder mb(10);
    mb.stage(W, H);
    mb.background({255, 255, 255, 255});
    define_blob(mb, 1, 600, {200, 40, 40, 255}, {40, 40, 200, 200});
    define_blob(mb, 2, 400, {30, 160, 60, 255}, {240, 200, 40, 255});
    swfbuild::TagStream strip;
    for (int x = 0; x < 40; ++x)
        strip.place(
            place(static_cast<std::uint16_t>(x + 1), x % 2 ? 1 : 2, turned(x * 13, 1.0, x * 1400 + 700, 2000), false));
    strip.show_frame().end();
    mb.define_sprite(10, strip);
    auto wide = place(1, 10, Matrix::translate(-10000, 500), true);
    wide.filters.push_back(swfbuild::blur_filter(4, 4, 1));
    mb.place(wide).show_frame();
    std::int32_t x = -10000;
    for (const std::int32_t step : {100, 200, -60, 0, 4000, 20}) {
        x += step;
        mb.place(move(1, Matrix::translate(x, 500))).show_frame();
    }
    CacheRun cached(mb, true);
    for (int f = 0; f < 7; ++f) {
        const auto ours = cached.next();
        const auto d = compare(ours, filtered_reference(cached.player));
        EXPECT_GT(d.drawn, 10000u) << "frame " << f;
        EXPECT_LE(d.interior, 2) << "frame " << f;
        EXPECT_EQ(d.edge_off, 0u) << "frame " << f;
        cached.player.run([&](pennon_core::UpdateContext& ctx) {
            const auto root = pennon_display::container_of(*pennon_display::stage_of(ctx))->render_list_ref()[0];
            const auto& cache = *pennon_display::container_of(root)->render_list_ref()[0].base().bitmap_cache;
            EXPECT_TRUE(cache.clip.has_value()) << "frame " << f;
            EXPECT_LT(cache.slot->alloc_width, 1300u) << "not the whole 2800 px";
        });
    }
}

}  // namespace cache_pixels_test
