// The library's cache slots: which are let go by age, which are spared, and
// that dead and released slots leave the list.
#include <gtest/gtest.h>

#include <memory>

#include "core/render_display/library_caches.hpp"
#include "render/bitmap_handle.hpp"

namespace library_caches_test {

namespace {

using pennon_display::CacheSlot;
using pennon_display::CacheSlotRef;
using pennon_render_display::LibraryCaches;

CacheSlotRef slot(std::uint32_t last_drawn, bool texture = true) {
    auto s = std::make_shared<CacheSlot>();
    s->last_drawn = last_drawn;
    s->alloc_width = 64;
    s->alloc_height = 32;
    if (texture) s->texture = pennon_render::BitmapHandle(std::make_shared<pennon_render::BitmapHandleImpl>());
    return s;
}

TEST(LibraryCaches, IdleSlotsGoByTheFrameTheyWereLastDrawn) {
    struct Case {
        std::uint32_t since;
        std::uint64_t bytes;
        std::size_t left;
    };
    // Slots drawn at frames 0, 5 and 10 (the last one without a texture).
    const Case cases[] = {{0, 0, 3}, {5, 64 * 32 * 4, 2}, {6, 2 * 64 * 32 * 4, 1}, {11, 2 * 64 * 32 * 4, 0}};
    for (const auto& c : cases) {
        LibraryCaches caches;
        auto a = slot(0), b = slot(5), d = slot(10, false);
        for (auto& s : {a, b, d}) caches.add(s);
        caches.add(a);  // listed once
        EXPECT_EQ(caches.release_idle_caches(c.since), c.bytes) << c.since;
        EXPECT_EQ(caches.size(), c.left) << c.since;
    }
}

TEST(LibraryCaches, DeadSlotsLeaveWithoutCountingAndReleasedOnesCanComeBack) {
    LibraryCaches caches;
    auto kept = slot(0);
    caches.add(kept);
    caches.add(slot(0));  // dies at once
    EXPECT_EQ(caches.release_idle_caches(1), 64u * 32 * 4);
    EXPECT_EQ(caches.size(), 0u);
    EXPECT_FALSE(kept->texture);
    kept->texture = pennon_render::BitmapHandle(std::make_shared<pennon_render::BitmapHandleImpl>());
    caches.add(kept);  // drawn again after giving its texture back
    EXPECT_EQ(caches.size(), 1u);
}

TEST(LibraryCaches, KeptAndInUseSlotsAreSpared) {
    LibraryCaches caches;
    auto used = slot(0), spared = slot(0), idle = slot(0), empty = slot(0, false);
    for (auto& s : {used, spared, idle, empty}) caches.add(s);
    auto keep = [&](const pennon_render::BitmapHandle&, const CacheSlot& s) { return &s == spared.get(); };
    const auto released = caches.release_left_caches(1000, {used.get()}, keep);
    EXPECT_EQ(released.bytes, 64u * 32 * 4);
    EXPECT_EQ(released.textures, 1u);  // the slot without a texture counts no texture
    EXPECT_TRUE(used->texture);
    EXPECT_TRUE(spared->texture);
    EXPECT_FALSE(idle->texture);
    EXPECT_EQ(caches.size(), 2u);
    EXPECT_EQ(caches.release_idle_caches_keeping(1000, keep), 64u * 32 * 4);
    EXPECT_TRUE(spared->texture);
}

}  // namespace

}  // namespace library_caches_test
