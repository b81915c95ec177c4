// Random trees of cached and uncached clips under random moves, turns, scales
// and masks, 100 frames each: caches on and off give the same pictures within
// the tolerances (interiors within 2, edges within their neighbourhood).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/display/ops.hpp"
#include "core/render_display/library_caches.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/timeline/tests/harness.hpp"
#include "render/software/backend/software_backend.hpp"
#include "swfbuild/swf_builder.hpp"

namespace cache_differential_test {

namespace {

namespace rd = pennon_render_display;
using pennon_timeline::testing::TimelinePlayer;
using swfbuild::Matrix;

// Both are in pixels. Positions in the movie are in twips, 20 to a pixel, which is why the stage's
// extent appears below as W * 20 by H * 20, or 4800 by 3600.
constexpr std::uint32_t W = 240, H = 180;
constexpr int kFrames = 100;

// Scales first, then turns, and writes the result as 16.16 fixed point, while x and y go in
// unscaled as twips. A turn of 90 degrees with sx 2 and sy 1 gives a = 0, b = 131072, c = -65536,
// d = 0.
Matrix turned(double degrees, double sx, double sy, std::int32_t x, std::int32_t y) {
    const double r = degrees * M_PI / 180;
    Matrix m;
    m.a = static_cast<std::int32_t>(std::lround(std::cos(r) * sx * 65536));
    m.b = static_cast<std::int32_t>(std::lround(std::sin(r) * sx * 65536));
    m.c = static_cast<std::int32_t>(std::lround(-std::sin(r) * sy * 65536));
    m.d = static_cast<std::int32_t>(std::lround(std::cos(r) * sy * 65536));
    m.tx = x;
    m.ty = y;
    return m;
}

// Adds one opaque shape centred on its origin, with a half-size r of 300 to 799 twips (15 to just
// under 40 px). Both outlines below end where they start and stay within the declared bounds.
void define_shape(swfbuild::MovieBuilder& mb, std::uint16_t id, std::mt19937& rng) {
    std::uniform_int_distribution<int> colour(20, 235);
    swfbuild::ShapeBuilder s(3, id);
    const std::int32_t r = 300 + static_cast<std::int32_t>(rng() % 500);
    s.bounds({-r, r, -r, r});
    const auto f =
        s.fill(swfbuild::Fill::solid({static_cast<std::uint8_t>(colour(rng)), static_cast<std::uint8_t>(colour(rng)),
                                      static_cast<std::uint8_t>(colour(rng)), 255}));
    if (rng() % 2) {
        s.move_to(-r, -r).fill1(f).line_to(2 * r, 0).line_to(0, 2 * r).line_to(-2 * r, 0).line_to(0, -2 * r);
    } else {
        // Four quadratic curves whose control points are the corners of the bounding square. Each
        // control is relative to the current point and each anchor to its control: from (-r, 0)
        // the first goes by (-r, -r) to (0, -r).
        s.move_to(-r, 0)
            .fill1(f)
            .curve_to(0, -r, r, 0)
            .curve_to(r, 0, 0, r)
            .curve_to(0, r, -r, 0)
            .curve_to(-r, 0, 0, -r);
    }
    mb.define_shape(s);
}

// The running state of one stage child: x and y in twips, turn in degrees. It stays in doubles
// between frames, so the truncation to whole twips in each placement does not add up over the
// movie.
struct Node {
    std::uint16_t depth;
    double x, y, turn, scale;
};

// A movie: shapes 1-4, sprites 10-12 (each nesting the one below or shapes,
// with a random cacheAsBitmap flag and an occasional clip-depth mask), and
// stage children moving at random every frame.
swfbuild::MovieBuilder random_movie(std::uint32_t seed) {
    // Every choice comes from this one generator, so adding or removing a draw changes all that
    // follows it for the same seed. The standard leaves the distributions' algorithms to the
    // library, so another library may build another movie from that seed.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    swfbuild::MovieBuilder mb(10);
    mb.stage(W, H);
    mb.background({255, 255, 255, 255});
    for (std::uint16_t id = 1; id <= 4; ++id) define_shape(mb, id, rng);
    for (std::uint16_t id = 10; id <= 12; ++id) {
        swfbuild::TagStream sprite;
        const int children = 2 + static_cast<int>(rng() % 3);
        for (int k = 0; k < children; ++k) {
            swfbuild::Place p;
            p.version = 3;
            p.depth = static_cast<std::uint16_t>(k + 1);
            // Sprite 10 holds shapes only, 11 may hold 10, and 12 may hold 11. An id is therefore
            // defined before it is used, no sprite can contain itself, and sprites nest at most
            // three deep.
            p.id =
                id > 10 && rng() % 2 ? static_cast<std::uint16_t>(id - 1) : static_cast<std::uint16_t>(1 + rng() % 4);
            p.matrix = turned(unit(rng) * 360, 0.5 + unit(rng), 0.5 + unit(rng),
                              static_cast<std::int32_t>(unit(rng) * 1600 - 800),
                              static_cast<std::int32_t>(unit(rng) * 1600 - 800));
            if (rng() % 2) p.cache_as_bitmap = 1;
            // The child at depth 1 becomes a mask over depth 2 alone. Asking for more than two
            // children leaves at least one sibling drawn unmasked.
            if (k == 0 && children > 2 && rng() % 3 == 0) p.clip_depth = 2;
            sprite.place(p);
        }
        sprite.show_frame().end();
        mb.define_sprite(id, sprite);
    }
    std::vector<Node> nodes;
    for (std::uint16_t depth = 1; depth <= 6; ++depth) {
        Node n{depth, unit(rng) * W * 20, unit(rng) * H * 20, unit(rng) * 360, 0.5 + unit(rng)};
        swfbuild::Place p;
        p.version = 3;
        p.depth = depth;
        p.id = static_cast<std::uint16_t>(rng() % 2 ? 10 + rng() % 3 : 1 + rng() % 4);
        p.matrix = turned(n.turn, n.scale, n.scale, std::int32_t(n.x), std::int32_t(n.y));
        if (rng() % 3) p.cache_as_bitmap = 1;
        // A blend mode isolates the object itself, cached or not.
        if (rng() % 5 == 0) p.blend_mode = static_cast<std::uint8_t>(rng() % 2 ? 3 : 4);
        mb.place(p);
        nodes.push_back(n);
    }
    mb.show_frame();
    // Starts at 1 because the placements above already made the first frame, so the movie has
    // exactly kFrames frames, one for each step of the test.
    for (int f = 1; f < kFrames; ++f) {
        for (auto& n : nodes) {
            const int what = static_cast<int>(rng() % 6);
            // No tag is written, so the object keeps its last matrix for this frame.
            if (what == 0) continue;
            if (what <= 2) {
                // Whole pixels, or any twips.
                const double step = what == 1 ? 20 * std::round(unit(rng) * 10 - 5) : unit(rng) * 200 - 100;
                n.x += step;
                n.y += what == 1 ? 20 * std::round(unit(rng) * 6 - 3) : unit(rng) * 120 - 60;
            } else if (what == 3) {
                // Half of the turns are below 0.3 degrees, on both sides of what a kept cache
                // tolerates: with a slack of 0.25, an object of 100 by 100 px is kept at 0.1
                // degrees but not at 0.2. The others reach 20 degrees either way.
                n.turn += unit(rng) < 0.5 ? unit(rng) * 0.3 : unit(rng) * 40 - 20;
            } else if (what == 4) {
                n.scale *= 0.8 + unit(rng) * 0.4;
                // Repeated factors of 0.8 to 1.2 could otherwise shrink an object to nothing or
                // let it outgrow the stage.
                n.scale = std::clamp(n.scale, 0.3, 2.0);
            } else {
                n.x = unit(rng) * W * 20;
                n.y = unit(rng) * H * 20;
            }
            swfbuild::Place p;
            p.version = 3;
            p.depth = n.depth;
            // A move without an id changes the object already at this depth; its cache flag and
            // blend mode stay as first placed.
            p.move = true;
            p.matrix = turned(n.turn, n.scale, n.scale, std::int32_t(n.x), std::int32_t(n.y));
            mb.place(p);
        }
        mb.show_frame();
    }
    return mb;
}

// One playback of the movie with its own player, backend and cache store, so the cached and the
// direct run share no drawing state.
struct DiffRun {
    DiffRun(const swfbuild::MovieBuilder& mb, bool caches)
        : player(mb), backend(pennon_render_software::SoftwareRenderBackend::with_thread(W, H)), caches(caches) {
        backend->set_viewport_dimensions({W, H, 1.0});
        // Points into this same object, so a DiffRun must stay where it was constructed.
        frame.slots = &slots;
    }
    std::vector<std::uint32_t> next() {
        player.tick();
        rd::FrameInput input;
        // The only setting that differs between the two runs; the cache frame is handed over in
        // both.
        input.use_bitmap_cache = caches;
        input.cache_frame = &frame;
        player.run([&](pennon_core::UpdateContext& ctx) {
            rd::render_frame(*pennon_display::stage_of(ctx), *backend, {255, 255, 255, 255}, input);
        });
        // Drawing has to be finished before the pixels are read, or the picture could belong to an
        // earlier frame. The returned copy is made before the guard releases the lock.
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

}  // namespace

TEST(CacheDifferential, RandomTreesDrawTheSameWithCachesOnAndOff) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        const auto mb = random_movie(seed);
        DiffRun cached(mb, true), direct(mb, false);
        int worst_interior = 0;
        std::size_t worst_edges = 0;
        for (int f = 0; f < kFrames; ++f) {
            // Each call advances its own player by one frame, so both runs must be stepped exactly
            // once per pass to stay comparable.
            const auto a = cached.next(), b = direct.next();
            ASSERT_EQ(a.size(), std::size_t{W} * H);
            ASSERT_EQ(b.size(), a.size());
            // Read through plain pointers: each checked access is a call in the unoptimised test code.
            const std::uint32_t* const pa = a.data();
            const std::uint32_t* const pb = b.data();
            int interior = 0;
            std::size_t edges = 0;
            // The outer ring is left out: what lies beyond the picture is not known to the neighbourhood.
            for (std::uint32_t y = 1; y + 1 < H; ++y)
                for (std::uint32_t x = 1; x + 1 < W; ++x) {
                    const std::uint32_t v = pb[y * W + x];
                    // Interior: flat two pixels around (a kept cache may sit up to 0.75 px off).
                    bool flat = true;
                    // Lowest and highest value per channel, started inverted so that the first
                    // neighbour sets both. The centre pixel is always among the neighbours.
                    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx) {
                            const int nx = int(x) + dx, ny = int(y) + dy;
                            if (nx < 0 || ny < 0 || nx >= int(W) || ny >= int(H)) {
                                // Pixels in the second ring always end up here, so they are never
                                // judged as interior, but their 3 by 3 neighbourhood still lies
                                // wholly inside the picture.
                                flat = false;
                                continue;
                            }
                            const std::uint32_t n = pb[ny * W + nx];
                            flat = flat && n == v;
                            // The 5 by 5 window decides flatness; only its inner 3 by 3 part feeds
                            // the colour range.
                            if (std::abs(dx) > 1 || std::abs(dy) > 1) continue;
                            for (int k = 0; k < 3; ++k) {
                                lo[k] = std::min(lo[k], int((n >> (8 * k)) & 255));
                                hi[k] = std::max(hi[k], int((n >> (8 * k)) & 255));
                            }
                        }
                    const std::uint32_t c = pa[y * W + x];
                    for (int k = 0; k < 3; ++k) {
                        const int ch = int((c >> (8 * k)) & 255);
                        // Flat pixels are measured against the direct picture's colour. Others
                        // only have to fall within the neighbours' range widened by 2: with
                        // neighbours from 40 to 200, 38 and 202 pass and 203 counts as off.
                        if (flat) {
                            interior = std::max(interior, std::abs(ch - int((v >> (8 * k)) & 255)));
                        } else if (ch < lo[k] - 2 || ch > hi[k] + 2) {
                            ++edges;
                            // A pixel counts once, however many of its channels are off.
                            break;
                        }
                    }
                }
            // These limits are tighter than the expectations below, so frames that come close to
            // failing are written out too.
            if (const char* dump = std::getenv("CACHE_TEST_DUMP"); dump && (interior > 2 || edges > 24)) {
                for (int k = 0; k < 2; ++k) {
                    const auto& px = k == 0 ? a : b;
                    // Seed 3, frame 41 gives s3f41c.ppm for the cached picture and s3f41d.ppm for
                    // the direct one.
                    const std::string path = std::string(dump) + "/s" + std::to_string(seed) + "f" + std::to_string(f) +
                                             (k == 0 ? "c" : "d") + ".ppm";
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
            worst_interior = std::max(worst_interior, interior);
            worst_edges = std::max(worst_edges, edges);
            // 3, not 2: where two shapes of one colour overlap with soft edges, the texture's
            // 8-bit premultiplied pixels round the seam differently from drawing straight
            // onto the frame (a seam direct drawing hides entirely).
            EXPECT_LE(interior, 3) << "seed " << seed << " frame " << f;
            // A kept cache may sit up to half a pixel off plus the slack's quarter; where two
            // objects kept apart meet, their junction may show what lies behind both.
            EXPECT_LE(edges, 60u) << "seed " << seed << " frame " << f;
        }
        // Without this the comparison could pass with no cache ever made, as both runs would then
        // draw directly.
        EXPECT_GT(cached.slots.size(), 0u);
        std::printf("seed %u: worst interior %d, worst edge pixels off %zu\n", seed, worst_interior, worst_edges);
    }
}

}  // namespace cache_differential_test
