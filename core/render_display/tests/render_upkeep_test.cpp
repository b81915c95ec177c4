// The render entry's upkeep through a player: bitmap fills taken from the
// movie's library, every cache drawn again after a dropped picture, and caches
// of objects that left the display list parked and then handed back.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "core/display/bitmap_cache.hpp"
#include "core/display/ops.hpp"
#include "core/frame/gc_pacer.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library_source.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/player_render.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/cache_admission.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/render_display/tests/root_movie.hpp"
#include "core/seams/stage_renderer.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "platform/clock.hpp"
#include "render/bitmap_handle.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace render_upkeep_test {

namespace {

namespace pr = pennon_render;
namespace rd = pennon_render_display;
using pennon_core::UpdateContext;
using pennon_display::DisplayObject;

// Records what shape registration found of bitmap 2, and drops pictures on request.
class UpkeepRenderer final : public pr::NullRenderer {
public:
    UpkeepRenderer() : NullRenderer({200, 200, 1.0}) {}
    pr::ShapeHandle register_shape_with_scale(const pr::DistilledShape& shape, pr::BitmapSource& bitmaps,
                                              float scale) override {
        if (auto size = bitmaps.bitmap_size(2)) sizes.push_back({size->width, size->height});
        if (auto h = bitmaps.bitmap_handle(2, *this)) handles.push_back(*h);
        return NullRenderer::register_shape_with_scale(shape, bitmaps, scale);
    }
    std::expected<pr::BitmapHandle, pr::Error> register_bitmap_drawn_only(pr::Bitmap bitmap) override {
        ++registered;
        last_width = bitmap.width;
        return pr::BitmapHandle(std::make_shared<pr::BitmapHandleImpl>());
    }
    bool take_dropped_frame() override { return std::exchange(drop_next, false); }
    void retire_cache_texture(const pr::BitmapHandle&) override { ++retired; }
    bool note_scene_change() override {
        ++scene_notes;
        return scene_lets_go;
    }
    bool memory_is_tight() const override { return tight; }
    bool keeps_cache_texture(const pr::BitmapHandle&) const override { return keeps; }
    void set_loads_in_flight(std::uint32_t loads) override { told_loads = loads; }
    std::uint64_t texture_changes() const override { return skips ? 1 : 0; }
    bool draws_same_as_last(const pr::CommandList&) const override { return skips; }
    std::optional<pr::CacheDrawing> cache_drawing() const override { return signature; }
    bool is_offscreen_supported() const override { return true; }
    std::expected<pr::BitmapHandle, pr::Error> create_empty_texture(std::uint32_t, std::uint32_t) override {
        return pr::BitmapHandle(std::make_shared<pr::BitmapHandleImpl>());
    }
    void submit_frame(swf::Color, pr::CommandList, std::vector<pr::BitmapCacheEntry> caches) override {
        ++submitted;
        cache_draws += caches.size();
    }
    std::optional<pr::PixelDifference> differing_pixels(const pr::BitmapHandle&, const pr::BitmapHandle&,
                                                        pr::PixelRegion) override {
        compared_after.push_back(submitted);
        return pr::PixelDifference{};
    }
    std::optional<pr::CacheDrawing> signature;
    int submitted = 0;
    std::size_t cache_draws = 0;
    std::vector<int> compared_after;

    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    std::vector<pr::BitmapHandle> handles;
    int registered = 0;
    std::uint32_t last_width = 0;
    bool drop_next = false;
    int retired = 0;
    int scene_notes = 0;
    bool scene_lets_go = false;
    bool tight = false;
    bool keeps = true;
    std::uint32_t told_loads = 0;
    // Every picture repeats the last one: the frame-skip test skips it.
    bool skips = false;
    std::optional<pennon_render::Duration> idle_age;
    std::optional<pennon_render::Duration> idle_cache_age() const override { return idle_age; }
    bool short_of_memory = false;
    bool is_short_of_memory() const override { return short_of_memory; }
};

// DefineBitsLossless: a 3×2 opaque ARGB bitmap.
swfbuild::Bytes lossless_body(std::uint16_t id) {
    std::vector<std::uint8_t> argb;
    for (int i = 0; i < 6; ++i) argb.insert(argb.end(), {255, 0, 200, 0});
    uLongf len = compressBound(argb.size());
    std::vector<std::uint8_t> z(len);
    compress(z.data(), &len, argb.data(), argb.size());
    z.resize(len);
    swfbuild::Bytes b{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), 5, 3, 0, 2, 0};
    b.insert(b.end(), z.begin(), z.end());
    return b;
}

swfbuild::MovieBuilder bitmap_fill_movie() {
    swfbuild::MovieBuilder mb(8);
    mb.stage(200, 200);
    mb.raw(20, lossless_body(2));
    swfbuild::ShapeBuilder s(1, 1);
    s.bounds({0, 400, 0, 400});
    auto f = s.fill(swfbuild::Fill::bitmap(2, swfbuild::Matrix::scale(20, 20), 0x41));
    s.move_to(0, 0).fill1(f).line_to(400, 0).line_to(0, 400).line_to(-400, 0).line_to(0, -400);
    mb.define_shape(s);
    for (std::uint16_t depth : {1, 2}) {
        swfbuild::Place p;
        p.depth = depth;
        p.id = 1;
        mb.place(p);
    }
    mb.show_frame();
    return mb;
}

struct StagePlayer {
    explicit StagePlayer(const swfbuild::MovieBuilder& mb) {
        pennon_core::PlayerBuilder builder;
        pennon_timeline::install_timelines(builder);
        builder.with_renderer(std::make_unique<UpkeepRenderer>());
        shared = builder.build();
        player = shared->player.get();
        root = root_movie_support::start_root_movie(*player, mb, "file:///u.swf");
    }
    template <class F>
    void run(F&& fn) {
        player->mutate_with_update_context([&](UpdateContext& ctx) { fn(ctx); });
    }
    UpkeepRenderer& renderer() { return static_cast<UpkeepRenderer&>(player->renderer()); }
    std::vector<DisplayObject> children() {
        const auto& list = pennon_display::container_of(root)->render_list_ref();
        return std::vector<DisplayObject>(list.begin(), list.end());
    }

    std::shared_ptr<pennon_core::SharedPlayer> shared;
    pennon_core::Player* player = nullptr;
    DisplayObject root;
};

TEST(RenderUpkeep, BitmapFillsComeFromTheMoviesLibrary) {
    StagePlayer p(bitmap_fill_movie());
    p.player->render_at(0);
    auto& r = p.renderer();
    ASSERT_FALSE(r.sizes.empty());
    EXPECT_EQ(r.sizes.front(), (std::pair<std::uint32_t, std::uint32_t>{3, 2}));
    ASSERT_FALSE(r.handles.empty());
    EXPECT_EQ(r.last_width, 3u);
    // Both shapes share one texture while it lives: decoded and registered once.
    EXPECT_EQ(r.registered, 1);
    // A lost texture is made again.
    r.handles.clear();
    p.run([&](UpdateContext& ctx) {
        pennon_library::Library lib(ctx);
        auto movie_lib = lib.library_for_movie(ctx.root.root_movie);
        ASSERT_TRUE(movie_lib);
        pennon_library::MovieLibrarySource source(**movie_lib);
        EXPECT_FALSE(source.bitmap_size(1));  // a shape, not a bitmap
        EXPECT_FALSE(source.bitmap_handle(1, r));
        EXPECT_FALSE(source.bitmap_handle(99, r));
        auto again = source.bitmap_handle(2, r);
        ASSERT_TRUE(again);
        EXPECT_EQ(r.registered, 2);  // the first texture was let go with the last holder
    });
}

TEST(RenderUpkeep, ADroppedPictureHasEveryCacheDrawnAgain) {
    StagePlayer p(bitmap_fill_movie());
    auto kids = p.children();
    ASSERT_EQ(kids.size(), 2u);
    p.run([&](UpdateContext&) {
        for (const auto& k : kids) {
            k.base_mut().flags |= pennon_display::flag::CACHE_AS_BITMAP;
            pennon_display::recheck_cache_as_bitmap(k);
        }
    });
    p.player->render_at(0);
    for (const auto& k : kids) {
        ASSERT_TRUE(k.base().bitmap_cache);
        k.base_mut().bitmap_cache->matrix[0] = 1.0f;
    }
    p.player->render_at(0);  // shown: nothing is marked
    for (const auto& k : kids) EXPECT_FALSE(std::isnan(k.base().bitmap_cache->matrix[0]));
    p.renderer().drop_next = true;
    p.player->render_at(0);
    for (const auto& k : kids) EXPECT_TRUE(std::isnan(k.base().bitmap_cache->matrix[0]));
}

// With verification asked for at player build, a shared cache is compared
// with the object's own drawing once the picture holding both was submitted.
TEST(RenderUpkeep, SharedCachesAreVerifiedAfterThePictureIsSubmitted) {
    StagePlayer p(bitmap_fill_movie());
    p.renderer().signature = pr::CacheDrawing{};
    p.run([&](UpdateContext& ctx) {
        ctx.root.cache_sharing.verify = true;
        for (auto& k : p.children()) {
            k.base_mut().flags |= pennon_display::flag::CACHE_AS_BITMAP;
            pennon_display::recheck_cache_as_bitmap(k);
        }
    });
    const int before = p.renderer().submitted;
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().cache_draws, 2u) << "the shared drawing and the second clip's own";
    EXPECT_EQ(p.renderer().compared_after, std::vector<int>{before + 1});
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().compared_after.size(), 1u) << "kept: nothing adopted again";
}

TEST(RenderUpkeep, CachesOfRemovedObjectsAreParkedUntilALaterPicture) {
    StagePlayer p(bitmap_fill_movie());
    p.player->render_at(0);  // the stage starts listing removed objects
    auto kids = p.children();
    ASSERT_EQ(kids.size(), 2u);
    auto texture = pr::BitmapHandle(std::make_shared<pr::BitmapHandleImpl>());
    p.run([&](UpdateContext& ctx) {
        kids[0].base_mut().flags |= pennon_display::flag::CACHE_AS_BITMAP;
        pennon_display::recheck_cache_as_bitmap(kids[0]);
        kids[0].base_mut().bitmap_cache->slot->texture = texture;
        pennon_display::remove_child(ctx, p.root, kids[0]);
        EXPECT_EQ(pennon_display::stage_record(ctx)->removed_objects.size(), 1u);
    });
    texture.reset();
    p.player->render_at(0);  // taken from the removed object and parked
    p.run([&](UpdateContext& ctx) { EXPECT_TRUE(pennon_display::stage_record(ctx)->removed_objects.empty()); });
    EXPECT_EQ(p.renderer().retired, 0);
    EXPECT_FALSE(kids[0].base().bitmap_cache->slot->texture);
    p.player->render_at(0);  // a later picture: handed back
    EXPECT_EQ(p.renderer().retired, 1);
}

// Both clips cached and drawn once (each slot listed by the library with a
// texture), then the first removed: its slot waits among the removed objects.
std::vector<DisplayObject> cache_both_then_remove_first(StagePlayer& p) {
    p.player->render_at(0);
    auto kids = p.children();
    p.run([&](UpdateContext&) {
        for (const auto& k : kids) {
            k.base_mut().flags |= pennon_display::flag::CACHE_AS_BITMAP;
            pennon_display::recheck_cache_as_bitmap(k);
        }
    });
    p.player->render_at(0);
    for (const auto& k : kids) EXPECT_TRUE(k.base().bitmap_cache->slot->texture);
    p.run([&](UpdateContext& ctx) { pennon_display::remove_child(ctx, p.root, kids[0]); });
    return kids;
}

// The start of a room join by what the renderer answers, and the phase until
// the join ends three whole seconds after the loads stopped.
TEST(RoomJoins, TheStartLetsGoByTheRenderersAnswersAndThePhaseLastsUntilTheLoadsRest) {
    struct Case {
        const char* name;
        bool lets_go, tight, keeps;
        std::uint8_t phase;
        bool removed_texture_kept;
        const char* line;
    };
    const Case cases[] = {
        {"neither", false, false, true, 1, true, nullptr},
        {"tight, kept by the renderer", false, true, true, 1, true, nullptr},
        {"tight", false, true, false, 1, false, "of 1 objects that left the stage"},
        {"high", true, false, true, 2, false, "this frame didn't draw"},
    };
    for (const auto& c : cases) {
        pennon_platform::ManualClock clock;
        pennon::testing::LogLines log("pennon_core::player");
        StagePlayer p(bitmap_fill_movie());
        p.renderer().scene_lets_go = c.lets_go;
        p.renderer().tight = c.tight;
        p.renderer().keeps = c.keeps;
        auto kids = cache_both_then_remove_first(p);
        const auto removed_slot = kids[0].base().bitmap_cache->slot;
        // What the admission had pending is forgotten when the join starts.
        auto& admission = rd::cache_admission::state();
        admission.near_ceiling_at = clock.now();
        admission.episode = rd::cache_admission::Episode{clock.now(), "near the ceiling", 4, 4096, false};
        EXPECT_EQ(p.player->stage_renderer()->room_join_phase(), 0) << c.name;
        EXPECT_FALSE(p.player->joining()) << c.name;
        p.player->gc_pacer().scene.scene_changes += 1;
        EXPECT_TRUE(p.player->joining()) << c.name << ": a scene change no render handled";
        p.player->render_at(0);
        EXPECT_EQ(p.renderer().scene_notes, 1) << c.name;
        EXPECT_EQ(p.player->stage_renderer()->room_join_phase(), c.phase) << c.name;
        EXPECT_EQ(bool(removed_slot->texture), c.removed_texture_kept) << c.name;
        EXPECT_TRUE(kids[1].base().bitmap_cache->slot->texture) << c.name << ": drawn in the picture";
        EXPECT_FALSE(admission.near_ceiling_at) << c.name;
        EXPECT_FALSE(admission.episode) << c.name;
        const auto lines = log.starting("Memory: a room join starts");
        if (c.line) {
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty()) << c.name;
        }
        // Quiet from the first picture on: 2.9 s don't end the join, 3 s do.
        clock.advance(std::chrono::milliseconds(2900));
        p.player->render_at(0);
        EXPECT_EQ(p.player->stage_renderer()->room_join_phase(), c.phase) << c.name;
        clock.advance(std::chrono::milliseconds(100));
        p.player->render_at(0);
        EXPECT_EQ(p.player->stage_renderer()->room_join_phase(), 0) << c.name;
        EXPECT_EQ(p.renderer().scene_notes, 1) << c.name << ": one join per scene change";
    }
}

TEST(RoomJoins, LoadsThatNeverStopEndTheJoinThirtySecondsAfterItStarted) {
    pennon_platform::ManualClock clock;
    StagePlayer p(bitmap_fill_movie());
    p.run([&](UpdateContext& ctx) { ctx.root.loads_in_flight->store(2); });
    EXPECT_EQ(p.player->loads_in_flight(), 2u);
    EXPECT_TRUE(p.player->joining()) << "loads in progress";
    p.player->gc_pacer().scene.scene_changes += 1;
    for (int s = 0; s < 30; ++s) {
        p.player->render_at(0);
        EXPECT_EQ(p.player->stage_renderer()->room_join_phase(), 1) << s << " s";
        EXPECT_EQ(p.renderer().told_loads, 2u);
        clock.advance(std::chrono::seconds(1));
    }
    p.player->render_at(0);
    EXPECT_EQ(p.player->stage_renderer()->room_join_phase(), 0) << "30 s after it started";
    // Loads running for a minute no longer make a join.
    EXPECT_TRUE(p.player->joining());
    clock.advance(std::chrono::seconds(30));
    EXPECT_FALSE(p.player->joining());
    // A scene's collection boost is told to the renderer as one more load for 4 s.
    auto& scene = p.player->gc_pacer().scene;
    scene.scene_at = clock.now();
    scene.settled_at = clock.now();
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().told_loads, 3u);
    clock.advance(std::chrono::seconds(4));
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().told_loads, 2u);
}

// Caches of objects removed during a join are held while the renderer keeps
// their textures, go straight to be let go when it doesn't, and after the join
// move on a viewport picture's bytes at a time.
TEST(RoomJoins, RemovedCachesAreHeldThroughAJoinThenLetGoAViewportAtATime) {
    pennon_platform::ManualClock clock;
    StagePlayer p(bitmap_fill_movie());
    p.player->render_at(0);
    auto kids = p.children();
    std::vector<pr::BitmapHandle> textures;
    p.run([&](UpdateContext& ctx) {
        for (const auto& k : kids) {
            k.base_mut().flags |= pennon_display::flag::CACHE_AS_BITMAP;
            pennon_display::recheck_cache_as_bitmap(k);
            auto& slot = *k.base_mut().bitmap_cache->slot;
            textures.push_back(pr::BitmapHandle(std::make_shared<pr::BitmapHandleImpl>()));
            slot.texture = textures.back();
            // 100 x 100 px each: 40,000 bytes, a quarter of the 200 x 200 viewport's.
            slot.alloc_width = slot.alloc_height = 100;
        }
        ctx.root.loads_in_flight->store(1);
    });
    ASSERT_TRUE(p.player->joining());
    p.run([&](UpdateContext& ctx) {
        for (const auto& k : kids) pennon_display::remove_child(ctx, p.root, k);
    });
    p.renderer().keeps = true;
    p.player->render_at(0);
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().retired, 0) << "held through the join";
    // The loads end: the held slots are parked (both fit one viewport), then handed back.
    p.run([&](UpdateContext& ctx) { ctx.root.loads_in_flight->store(0); });
    textures.clear();
    EXPECT_FALSE(p.player->joining());
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().retired, 0) << "parked until a later picture";
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().retired, 2);
}

// Caches not drawn for the renderer's idle age give their textures back
// before a picture, the age turned into a render number by a sample a second;
// a renderer without an idle age keeps them.
TEST(RenderUpkeep, CachesIdleForTheRenderersAgeAreLetGoBeforeAPicture) {
    for (const bool aged : {true, false}) {
        SCOPED_TRACE(aged);
        pennon_platform::ManualClock clock;
        pennon::testing::LogLines log("pennon_core::player");
        StagePlayer p(bitmap_fill_movie());
        if (aged) p.renderer().idle_age = std::chrono::seconds(5);
        auto kids = p.children();
        p.run([&](UpdateContext&) {
            for (const auto& k : kids) {
                k.base_mut().flags |= pennon_display::flag::CACHE_AS_BITMAP;
                pennon_display::recheck_cache_as_bitmap(k);
            }
        });
        p.player->render_at(0);
        kids[0].base_mut().set(pennon_display::flag::VISIBLE, false);
        for (int s = 1; s <= 5; ++s) {
            clock.advance(std::chrono::seconds(1));
            p.player->render_at(0);
            EXPECT_TRUE(kids[0].base().bitmap_cache->slot->texture) << s << " s: drawn less than 5 s ago";
        }
        clock.advance(std::chrono::seconds(1));
        p.player->render_at(0);
        EXPECT_EQ(bool(kids[0].base().bitmap_cache->slot->texture), !aged);
        EXPECT_TRUE(kids[1].base().bitmap_cache->slot->texture) << "drawn in every picture";
        EXPECT_EQ(log.starting("Memory: let go of").size(), aged ? 1u : 0u);
    }
}

// Short of GPU memory, a cache not drawn in the 60 renders before a picture
// gives its texture back.
TEST(RenderUpkeep, ShortOfMemoryCachesNotDrawnInSixtyRendersAreLetGo) {
    pennon::testing::LogLines log("pennon_core::player", pennon::testing::LogLines::AllLevels);
    StagePlayer p(bitmap_fill_movie());
    p.renderer().short_of_memory = true;
    auto kids = p.children();
    p.run([&](UpdateContext&) {
        for (const auto& k : kids) {
            k.base_mut().flags |= pennon_display::flag::CACHE_AS_BITMAP;
            pennon_display::recheck_cache_as_bitmap(k);
        }
    });
    p.player->render_at(0);
    const std::uint32_t drawn = p.player->render_state().render_number;
    kids[0].base_mut().set(pennon_display::flag::VISIBLE, false);
    // Kept while drawn in the 60 renders before the current one.
    while (p.player->render_state().render_number < drawn + 61) {
        p.player->render_at(0);
        ASSERT_TRUE(kids[0].base().bitmap_cache->slot->texture) << p.player->render_state().render_number;
    }
    p.player->render_at(0);
    EXPECT_FALSE(kids[0].base().bitmap_cache->slot->texture) << "61 renders before this one";
    EXPECT_TRUE(kids[1].base().bitmap_cache->slot->texture);
    EXPECT_EQ(log.starting("Short of GPU memory: let go of 0 MB of caches not drawn lately").size(), 1u);
}

// Parked slots wait for a picture handed over after they were parked: a
// skipped render doesn't count.
TEST(RenderUpkeep, ParkedCachesOutliveSkippedPictures) {
    StagePlayer p(bitmap_fill_movie());
    p.renderer().skips = true;
    p.player->render_at(0);  // handed over: the next picture can be compared with it
    p.player->render_at(0);
    const auto renders = p.player->renders();
    EXPECT_EQ(p.player->skipped_frames(), 1u);
    auto kids = p.children();
    auto texture = pr::BitmapHandle(std::make_shared<pr::BitmapHandleImpl>());
    p.run([&](UpdateContext& ctx) {
        kids[0].base_mut().flags |= pennon_display::flag::CACHE_AS_BITMAP;
        pennon_display::recheck_cache_as_bitmap(kids[0]);
        kids[0].base_mut().bitmap_cache->slot->texture = texture;
        pennon_display::remove_child(ctx, p.root, kids[0]);
    });
    texture.reset();
    p.player->render_at(0);  // parked, then skipped
    p.player->render_at(0);
    EXPECT_EQ(p.player->renders(), renders) << "both skipped";
    EXPECT_EQ(p.renderer().retired, 0);
    p.renderer().skips = false;
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().retired, 0) << "no picture handed over since they were parked";
    EXPECT_EQ(p.player->renders(), renders + 1);
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().retired, 1);
}

TEST(RoomJoins, ARemovedCacheWhoseTextureTheRendererDropsIsParkedDuringAJoin) {
    pennon_platform::ManualClock clock;
    StagePlayer p(bitmap_fill_movie());
    p.renderer().keeps = false;
    auto kids = cache_both_then_remove_first(p);
    p.run([&](UpdateContext& ctx) { ctx.root.loads_in_flight->store(1); });
    ASSERT_TRUE(p.player->joining());
    const int before = p.renderer().retired;
    p.player->render_at(0);
    p.player->render_at(0);
    EXPECT_EQ(p.renderer().retired, before + 1);
}

}  // namespace

}  // namespace render_upkeep_test
