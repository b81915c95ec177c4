// The render entry's upkeep through a player: bitmap fills taken from the
// movie's library, every cache drawn again after a dropped picture, and caches
// of objects that left the display list parked and then handed back.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>

#include "core/display/bitmap_cache.hpp"
#include "core/display/ops.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library_source.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/seams/stage_renderer.hpp"
#include "core/timeline/library_access.hpp"
#include "render/bitmap_handle.hpp"
#include "swfbuild/swf_builder.hpp"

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
        builder.with_renderer(std::make_unique<UpkeepRenderer>());
        shared = builder.build();
        player = shared->player.get();
        player->set_display_list(pennon_display::make_display_list_service());
        player->set_stage_renderer(rd::make_stage_renderer());
        auto data = pennon_common::tag_utils::SwfMovieData::from_data(mb.build(), "file:///u.swf", std::nullopt);
        run([&](UpdateContext& ctx) {
            pennon_display::create_stage(ctx);
            auto movie = pennon_display::SwfMovie::make(ctx.mc, std::move(*data));
            ctx.root.root_movie = movie;
            ctx.root.stage_settings.movie_width = 200;
            ctx.root.stage_settings.movie_height = 200;
            root = pennon_timeline::make_root_clip(ctx, movie);
        });
        player->set_viewport_dimensions({200, 200, 1.0});
        player->run_frame();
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

}  // namespace
