// Bitmap cache records: when a texture is reused or made anew, the marks that
// send caches to be redrawn, and the giving back of textures.
#include "core/display/bitmap_cache.hpp"

#include <cmath>

#include "core/display/kinds.hpp"
#include "core/display/tests/fixture.hpp"

namespace pennon_display::bitmap_cache_test {
namespace {

using namespace testing;

// Has no content of its own; the tests only compare handles for identity or presence.
struct Texture final : pennon_render::BitmapHandleImpl {};

// Makes textures and counts them; refuses sizes wider than `widest`.
struct Maker {
    // Large enough that no size used here is refused until a test lowers it.
    std::uint32_t widest = 1u << 20;
    int made = 0;
    // The returned function captures this object by pointer, so the Maker must outlive it. Only
    // successful calls are counted.
    MakeTexture fn() {
        return
            [this](std::uint32_t w, std::uint32_t) -> std::expected<pennon_render::BitmapHandle, pennon_render::Error> {
                if (w > widest) return std::unexpected(pennon_render::Error::of(pennon_render::ErrorKind::TooLarge));
                ++made;
                return std::make_shared<Texture>();
            };
    }
};

TEST(BitmapCache, ATextureIsReusedForDrawingsDownToAboutHalfItsSize) {
    Maker maker;
    BitmapCache cache;
    // Asking for the exact size gives a texture of 128 by 64 without rounding, the base for every
    // case below.
    ASSERT_TRUE(cache.texture_for(maker.fn(), 128, 64, true, true));
    struct Case {
        std::uint32_t w, h;
        bool exact, in_place;
    };
    // limit(n) = max(round64(n), 2n) + 64: limit(40) = 144, limit(20) = 128.
    const Case cases[] = {
        {100, 30, false, true},  {40, 30, false, true}, {20, 10, false, false},
        {129, 30, false, false}, {128, 64, true, true}, {100, 30, true, false},
    };
    // A drawing must fit the texture, and the texture must be smaller than the limit: 128 < 144
    // passes for width 40, while for width 20 the limit is 128 itself and the texture is refused.
    // Width 129 does not fit, and an exact request accepts no other size.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << (c.exact ? " exact" : ""));
        EXPECT_EQ(cache.can_draw_in_place(c.w, c.h, c.exact), c.in_place);
        EXPECT_EQ(cache.would_make_texture(c.w, c.h, c.exact), !c.in_place);
    }

    auto texture = cache.slot->texture;
    auto reused = cache.texture_for(maker.fn(), 40, 30, false, true);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->first, texture);
    // The size handed back is that of the drawing, not that of the larger texture it goes into.
    EXPECT_EQ(reused->second, (std::pair<std::uint32_t, std::uint32_t>{40, 30}));
    EXPECT_EQ(maker.made, 1);

    // A new texture is made at sides rounded up to 64, or at the exact size
    // when the rounded one is refused.
    ASSERT_TRUE(cache.texture_for(maker.fn(), 200, 10, false, true));
    // Width 200 no longer fits in 128, so a second texture is made, with 200 rounded up to 256 and
    // 10 to 64.
    EXPECT_EQ(cache.slot->alloc_width, 256u);
    EXPECT_EQ(cache.slot->alloc_height, 64u);
    maker.widest = 300;
    // 290 would round up to 320, which is over the 300 allowed, so the exact 290 by 10 is tried
    // next and succeeds.
    ASSERT_TRUE(cache.texture_for(maker.fn(), 290, 10, false, true));
    EXPECT_EQ(cache.slot->alloc_width, 290u);
    EXPECT_EQ(cache.slot->alloc_height, 10u);

    EXPECT_FALSE(cache.texture_for(maker.fn(), 0, 10, false, true)) << "nothing to draw";
    EXPECT_FALSE(cache.slot->texture) << "and the cache is cleared";
    EXPECT_FALSE(cache.texture_for(maker.fn(), 400, 10, false, true)) << "refused at both sizes";
    // Both 448 and 400 are over the limit, yet the requested width is still recorded in the slot.
    EXPECT_EQ(cache.slot->drawn_width, 400u);
}

TEST(BitmapCache, DirtyInvalidatedAndUnusable) {
    Maker maker;
    BitmapCache cache;
    EXPECT_TRUE(cache.is_dirty(0, 0, 0, 0, 0, 0)) << "a new cache has no texture";
    ASSERT_TRUE(cache.texture_for(maker.fn(), 64, 64, false, true));
    // The matrix and size are written by hand to match the queries below, so that each later
    // difference has a single cause.
    cache.matrix[0] = cache.matrix[3] = 1;
    cache.width = cache.height = 64;
    EXPECT_FALSE(cache.is_invalidated());
    EXPECT_FALSE(cache.is_dirty(1, 0, 0, 1, 64, 64));
    // One pixel of height or one changed matrix term is enough to make the cache dirty.
    EXPECT_TRUE(cache.is_dirty(1, 0, 0, 1, 64, 65));
    EXPECT_TRUE(cache.is_dirty(2, 0, 0, 1, 64, 64));
    cache.invalidate();
    // NaN equals nothing, itself included, so after this no matrix can match and the same query
    // that was clean above turns dirty.
    EXPECT_TRUE(std::isnan(cache.matrix[0]));
    EXPECT_TRUE(cache.is_invalidated());
    EXPECT_TRUE(cache.is_dirty(1, 0, 0, 1, 64, 64));

    BitmapCache direct;
    // Having no texture normally counts as invalidated; a direct placement is the exception tested
    // here.
    direct.kept_direct = CachePlacement{};
    EXPECT_FALSE(direct.is_invalidated()) << "drawn without a texture of its own";
    EXPECT_FALSE(direct.is_unusable());
}

TEST(BitmapCache, ASharedSlotStaysWithItsOtherHolders) {
    Maker maker;
    BitmapCache a, b;
    ASSERT_TRUE(a.texture_for(maker.fn(), 64, 64, false, true));
    // Copying the reference makes two caches hold one slot, which is the state that the checks
    // below depend on.
    b.slot = a.slot;
    EXPECT_FALSE(b.can_draw_in_place(64, 64, false));
    EXPECT_FALSE(b.would_make_texture(64, 64, false)) << "a shared texture is never redrawn by one holder";
    auto texture = a.slot->texture;
    // Clearing one of two holders must swap in a fresh slot for that holder instead of emptying
    // the shared one.
    b.clear();
    EXPECT_NE(b.slot, a.slot);
    EXPECT_FALSE(b.slot->texture);
    EXPECT_EQ(a.slot->texture, texture);
    // By now b has a slot of its own, so a is the sole holder and its slot is emptied in place.
    a.clear();
    EXPECT_FALSE(a.slot->texture) << "the only holder gives its texture back";
}

TEST(BitmapCache, IdleSlotsGiveTheirTexturesBack) {
    Maker maker;
    BitmapCache cache, other;
    // The sides round up to 128 by 64 here and to 64 by 64 for the other cache, which explains the
    // byte count expected below.
    ASSERT_TRUE(cache.texture_for(maker.fn(), 100, 30, false, true));
    ASSERT_TRUE(other.texture_for(maker.fn(), 10, 10, false, true));
    cache.slot->last_drawn = 10;
    other.slot->last_drawn = 12;
    CacheSlotList list;
    list.add(cache.slot);
    list.add(other.slot);
    list.add(cache.slot);
    EXPECT_EQ(list.size(), 2u) << "a slot enters once";
    // A slot drawn at 10 is not idle for a limit of 10; only an earlier drawing counts.
    EXPECT_EQ(cache.slot->release_idle(10), std::nullopt);
    // Limit 11 catches the slot drawn at 10 but not the one drawn at 12, so 128 * 64 * 4 = 32768
    // bytes come back.
    EXPECT_EQ(list.release_idle(11), 128u * 64 * 4);
    EXPECT_FALSE(cache.slot->texture);
    // The mark has to be cleared along with the removal, since the slot is no longer in the list.
    EXPECT_FALSE(cache.slot->registered);
    EXPECT_EQ(list.size(), 1u);
    // Assigning a new cache lets go of the old slot. The list does not keep it alive, so the next
    // pass removes its entry and counts no bytes.
    other = BitmapCache{};
    EXPECT_EQ(list.release_idle(100), 0u);
    EXPECT_EQ(list.size(), 0u) << "dead slots leave the list";
}

TEST(BitmapCache, InvalidationMarksAncestorsOnceAndSubtreesWithoutFlags) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, false);
        auto stage = *stage_of(ctx);
        auto outer = make(ctx, Kind::MovieClip, movie), inner = make(ctx, Kind::MovieClip, movie);
        auto shape = make_graphic(ctx.mc, movie, rect_shape(0, 0, 20, 20));
        // Builds a chain from the stage through outer and inner to the shape, so that marks can be
        // followed both upwards and downwards.
        replace_at_depth(ctx, stage, outer, 1);
        replace_at_depth(ctx, outer, inner, 1);
        replace_at_depth(ctx, inner, shape, 1);
        for (const auto& o : {outer, inner, shape}) {
            o.base_mut().set(flag::CACHE_AS_BITMAP, true);
            recheck_cache_as_bitmap(o);
            ASSERT_TRUE(o.base().bitmap_cache);
            // A plain 1 stands in for a valid matrix, so that an invalidation shows up as NaN.
            o.base_mut().bitmap_cache->matrix[0] = 1;
            // The setup may have set this flag already, and a set flag would stop the walk under
            // test.
            o.base_mut().set(flag::CACHE_INVALIDATED, false);
        }
        stage.base_mut().set(flag::CACHE_INVALIDATED, false);

        invalidate_cached_bitmap(shape);
        for (const auto& o : {outer, inner, shape}) {
            EXPECT_TRUE(o.base().has(flag::CACHE_INVALIDATED));
            EXPECT_TRUE(std::isnan(o.base().bitmap_cache->matrix[0]));
            // The matrix is restored but the flag stays set, so the second call can be seen to
            // change nothing.
            o.base_mut().bitmap_cache->matrix[0] = 1;
        }
        invalidate_cached_bitmap(shape);
        for (const auto& o : {outer, inner, shape})
            EXPECT_EQ(o.base().bitmap_cache->matrix[0], 1) << "the second change in a frame stops at the child";

        for (const auto& o : {outer, inner, shape}) o.base_mut().set(flag::CACHE_INVALIDATED, false);
        // The walk down from the stage spoils the matrices but leaves the flags clear, unlike the
        // walk up from a changed child.
        invalidate_bitmap_caches(stage);
        for (const auto& o : {outer, inner}) {
            EXPECT_TRUE(std::isnan(o.base().bitmap_cache->matrix[0]));
            EXPECT_FALSE(o.base().has(flag::CACHE_INVALIDATED));
        }

        // Off with no filters: the cache goes; an existing one is kept as it is.
        shape.base_mut().set(flag::CACHE_AS_BITMAP, false);
        recheck_cache_as_bitmap(shape);
        EXPECT_FALSE(shape.base().bitmap_cache);
        // The pointer is kept to show that a recheck does not replace a cache that is still
        // wanted.
        auto* kept = outer.base().bitmap_cache.get();
        recheck_cache_as_bitmap(outer);
        EXPECT_EQ(outer.base().bitmap_cache.get(), kept);
    });
}

TEST(BitmapCache, CachesOfObjectsThatLeftTheDisplayListAreReleased) {
    Harness h;
    h.run([&](UpdateContext& ctx) {
        auto movie = make_movie(ctx.mc, 10, false);
        auto stage = *stage_of(ctx);
        // Turned on before any removal, since the test needs the removed clips to be recorded.
        stage_record(ctx).write(ctx.mc).track_removed = true;
        Maker maker;
        // The cache sits on a child of the clip that is removed, so releasing it requires a walk
        // below the removed object.
        auto cached_clip = [&](std::int32_t depth, std::uint32_t drawn_frame) {
            auto clip = make(ctx, Kind::MovieClip, movie);
            auto child = make(ctx, Kind::MovieClip, movie);
            replace_at_depth(ctx, stage, clip, depth);
            replace_at_depth(ctx, clip, child, 1);
            child.base_mut().set(flag::CACHE_AS_BITMAP, true);
            recheck_cache_as_bitmap(child);
            auto& cache = *child.base().bitmap_cache;
            EXPECT_TRUE(cache.texture_for(maker.fn(), 64, 64, false, true));
            cache.drawn_frame = drawn_frame;
            return std::pair{clip, child};
        };
        // Three fates: one clip stays away, one returns to the stage, and one was last drawn in
        // frame 7, the frame passed to the release below.
        auto [gone, gone_child] = cached_clip(1, 3);
        auto [back, back_child] = cached_clip(2, 3);
        auto [drawn, drawn_child] = cached_clip(3, 7);
        for (const auto& o : {gone, back, drawn}) remove_child(ctx, stage, o);
        ASSERT_EQ(stage_record(ctx)->removed_objects.size(), 3u);
        // The clip is attached again while still queued, so the release has to check where it is
        // now instead of trusting the queue.
        replace_at_depth(ctx, stage, back, 2);

        std::vector<CacheSlotRef> parked;
        auto& removed = stage_record(ctx).write(ctx.mc).removed_objects;
        auto result = release_removed_caches(removed, 10, 7, parked);
        // Only the first clip's child gives up its texture: 64 * 64 * 4 = 16384 bytes.
        EXPECT_EQ(result.bytes, 64u * 64 * 4);
        EXPECT_EQ(result.textures, 1u);
        // The old slot is handed to the caller's list, so the texture lives on until that list
        // lets it go.
        ASSERT_EQ(parked.size(), 1u);
        EXPECT_FALSE(gone_child.base().bitmap_cache->slot->texture) << "a fresh slot in place of the parked one";
        EXPECT_TRUE(back_child.base().bitmap_cache->slot->texture) << "back on the stage: kept";
        EXPECT_TRUE(drawn_child.base().bitmap_cache->slot->texture) << "drawn in the frame being rendered: kept";
        ASSERT_EQ(removed.size(), 1u);
        EXPECT_EQ(removed[0], drawn) << "looked at again";
        // Both objects that left the queue lose the mark, whether or not anything was released for
        // them.
        EXPECT_FALSE(back.base().has(flag::RELEASE_QUEUED));
        EXPECT_FALSE(gone.base().has(flag::RELEASE_QUEUED));

        // The limit leaves the rest unexamined.
        auto none = release_removed_caches(removed, 0, std::nullopt, parked);
        EXPECT_EQ(none.textures, 0u);
        EXPECT_EQ(removed.size(), 1u);
        // Without a current frame nothing protects the last clip, so a limit of one is enough to
        // release its cache and empty the queue.
        release_removed_caches(removed, 1, std::nullopt, parked);
        EXPECT_TRUE(removed.empty());
        EXPECT_FALSE(drawn_child.base().bitmap_cache->slot->texture);
    });
}

}  // namespace
}  // namespace pennon_display::bitmap_cache_test
