// Software bitmaps: pixel forms and their transitions, versions, memory
// accounting and admission, updates, read-back and the hand-over of GPU copies.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "base/panic.hpp"
#include "render/software/backend/pool.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/bitmaps/soft_bitmap.hpp"
#include "render/software/bitmaps/tint.hpp"

namespace pennon_render_software::soft_bitmap_test {
namespace {

using pennon_render::Bitmap;
using pennon_render::BitmapFormat;
using pennon_render::BitmapHandle;
using pennon_render::ErrorKind;
using pennon_render::PixelRegion;
using Kind = pennon_memory::alloc_admission::Kind;

// Words whose value is the pixel index plus a base, so copies can be traced.
raster::Surface counting(std::uint32_t w, std::uint32_t h, std::uint32_t base = 1) {
    // The width is widened before multiplying, so the product isn't formed in 32 bits. The vector
    // then holds exactly w * h words, as from_pixels is given that same size.
    std::vector<std::uint32_t> px(std::size_t{w} * h);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = base + static_cast<std::uint32_t>(i);
    return *raster::Surface::from_pixels(w, h, std::move(px));
}

// Dereferences the result straight away, so it is meant for sizes that creation accepts. Tests of
// refusals call the create functions themselves.
BitmapHandle blank(std::uint32_t w, std::uint32_t h) { return *create_empty_texture(w, h); }

// Asking for the surface can change the bitmap's form: a pixmap becomes a surface again. Check
// pixels_kind() before calling this, not after.
std::vector<std::uint32_t> words_of(SoftBitmap& b) {
    SurfaceGuard g = b.surface();
    return {g->pixels().begin(), g->pixels().end()};
}

// --- forms ---

TEST(SoftBitmapForms, BlankBecomesZeroedSurfaceOfItsSize) {
    auto h = blank(5, 3);
    SoftBitmap& b = soft_bitmap(h);
    // The numbers the tests compare with are 0 for blank, 1 for a surface and 2 for a shared
    // pixmap. A new bitmap has no pixels until somebody asks for them.
    EXPECT_EQ(b.pixels_kind(), 0u);
    {
        SurfaceGuard g = b.surface();
        EXPECT_EQ(g->width(), 5u);
        EXPECT_EQ(g->height(), 3u);
        for (std::uint32_t w : g->pixels()) EXPECT_EQ(w, 0u);
    }
    EXPECT_EQ(b.pixels_kind(), 1u);
}

TEST(SoftBitmapForms, EmptySizeFallsBackToOnePixelThatIsNeverHandedOutForRedraw) {
    for (auto [w, h] : {std::pair{0u, 7u}, std::pair{7u, 0u}}) {
        auto handle = blank(w, h);
        SoftBitmap& b = soft_bitmap(handle);
        {
            SurfaceGuard g = b.surface();
            EXPECT_EQ(g->width(), 1u);
            EXPECT_EQ(g->height(), 1u);
            EXPECT_EQ(g->pixels()[0], 0u);
        }
        // The fallback surface is 1×1 while the bitmap is 0×7 or 7×0. Handing it out would give a
        // redraw a target of the wrong size, so the call gives nothing and leaves the surface in
        // place.
        EXPECT_FALSE(b.take_for_redraw());
        EXPECT_EQ(b.pixels_kind(), 1u);  // the 1×1 surface stays
        EXPECT_EQ(b.surface()->width(), 1u);
    }
}

TEST(SoftBitmapForms, TakeForRedrawOfBlankGivesNothingAndStaysBlank) {
    auto h = blank(4, 4);
    SoftBitmap& b = soft_bitmap(h);
    // There are no pixels to reuse, and asking for them must not create any, unlike surface() and
    // pixmap().
    EXPECT_FALSE(b.take_for_redraw());
    EXPECT_EQ(b.pixels_kind(), 0u);
}

TEST(SoftBitmapForms, BlankPixmapThenCopyOnWriteWhileHeldAndTakeOverOnceReleased) {
    auto h = blank(3, 2);
    SoftBitmap& b = soft_bitmap(h);
    SharedPixmap pm = b.pixmap();
    ASSERT_TRUE(pm);
    EXPECT_EQ(pm->width, 3);
    EXPECT_EQ(pm->height, 2);
    EXPECT_EQ(pm->buf, std::vector<std::uint32_t>(6, 0));
    EXPECT_TRUE(pm->may_have_transparency);
    EXPECT_EQ(b.pixels_kind(), 2u);
    EXPECT_EQ(b.pixmap().get(), pm.get());  // the same pixmap again

    // Held by a paint: the surface is a copy, and the paint keeps the old pixels.
    {
        SurfaceGuard g = b.surface();
        // While pm is held its buffer may not be written, so the surface must have an address of
        // its own. The write below then shows up in the bitmap and not in pm.
        EXPECT_NE(static_cast<const void*>(g->pixels().data()), static_cast<const void*>(pm->buf.data()));
        g->pixels()[0] = 0xff0000ffu;
    }
    EXPECT_EQ(pm->buf[0], 0u);

    // Surface → pixmap moves the words; released → surface takes them back.
    SharedPixmap again = b.pixmap();
    // The address is noted before the release, because it is later compared with that of the
    // surface. Equal addresses prove that the words were moved and not copied.
    const void* words = again->buf.data();
    EXPECT_EQ(again->buf[0], 0xff0000ffu);
    // This pixmap is the bitmap's present form, so this reference has to go before the words can
    // be taken back. While it lived, surface() would have had to copy.
    again.reset();
    pm.reset();
    SurfaceGuard g = b.surface();
    EXPECT_EQ(static_cast<const void*>(g->pixels().data()), words);
    EXPECT_EQ(g->pixels()[0], 0xff0000ffu);
}

TEST(SoftBitmapForms, TakeForRedrawByForm) {
    // Own surface of the bitmap's size: handed out, bitmap blank.
    auto h1 = blank(4, 2);
    SoftBitmap& b1 = soft_bitmap(h1);
    b1.set_surface(counting(4, 2));
    auto s = b1.take_for_redraw();
    ASSERT_TRUE(s);
    // counting() starts at 1, so the last of the 4 × 2 words is 8.
    EXPECT_EQ(s->pixels()[7], 8u);
    EXPECT_EQ(b1.pixels_kind(), 0u);

    // A pixmap nobody else holds: unwrapped without copying.
    auto h2 = blank(4, 2);
    SoftBitmap& b2 = soft_bitmap(h2);
    b2.set_surface(counting(4, 2));
    // The shared pointer is a temporary that dies at the end of this statement, which leaves the
    // bitmap as the pixmap's one holder. Keeping it in a variable would turn this into the refused
    // case below.
    const void* words = b2.pixmap()->buf.data();
    auto s2 = b2.take_for_redraw();
    ASSERT_TRUE(s2);
    EXPECT_EQ(static_cast<const void*>(s2->pixels().data()), words);

    // A pixmap a paint still holds: nothing, and it stays.
    auto h3 = blank(4, 2);
    SoftBitmap& b3 = soft_bitmap(h3);
    // A redraw into these words would change what the holder sees, so the bitmap gives nothing and
    // keeps the very same pixmap.
    SharedPixmap held = b3.pixmap();
    EXPECT_FALSE(b3.take_for_redraw());
    EXPECT_EQ(b3.pixels_kind(), 2u);
    EXPECT_EQ(b3.pixmap().get(), held.get());
}

TEST(SoftBitmapForms, SidesPastSixteenBitsAreNotShared) {
    auto h = blank(70'000, 1);
    SoftBitmap& b = soft_bitmap(h);
    // 70,000 is more than the 65,535 that sixteen bits can hold. The refusal leaves the form
    // alone: a blank bitmap stays blank here, and a surface stays a surface further down.
    EXPECT_FALSE(b.pixmap());
    EXPECT_EQ(b.pixels_kind(), 0u);
    b.surface();
    EXPECT_FALSE(b.pixmap());
    EXPECT_EQ(b.pixels_kind(), 1u);
}

// --- versions and the drawn box ---

TEST(SoftBitmapVersions, ChangeExactlyWhenPixelsChange) {
    auto h = blank(8, 8);
    SoftBitmap& b = soft_bitmap(h);
    // The last version seen. expect_same leaves it alone and expect_new moves it on, so each step
    // is measured from the change before it and not from the start.
    std::uint64_t v = b.version.load();
    auto expect_same = [&](const char* what) { EXPECT_EQ(b.version.load(), v) << what; };
    auto expect_new = [&](const char* what) {
        EXPECT_GT(b.version.load(), v) << what;
        v = b.version.load();
    };
    b.surface();
    expect_same("surface");
    b.pixmap();
    expect_same("pixmap");
    b.surface();
    expect_same("surface after pixmap");
    (void)b.ram_bytes();
    (void)b.drawn_box();
    expect_same("reads");
    const std::uint64_t set = b.set_surface(counting(8, 8));
    // set_surface returns the version it has just given the bitmap, so a caller needn't read it
    // separately.
    EXPECT_EQ(set, b.version.load());
    expect_new("set_surface");
    b.blit(counting(2, 2), 3, 3);
    expect_new("blit");
    // x = 8 is just past the last column of an 8-wide bitmap, so no pixel is copied, yet the
    // version still goes up.
    b.blit(counting(2, 2), 8, 0);
    expect_new("blit outside still counts");
    b.note_written();
    expect_new("note_written");
    b.set_filtered(counting(8, 8), std::array<std::uint32_t, 4>{1, 1, 4, 4});
    expect_new("set_filtered");
    auto other = blank(1, 1);
    // Two bitmaps don't show the same version here, though one of them was never written.
    EXPECT_NE(soft_bitmap(other).version.load(), b.version.load());
}

TEST(SoftBitmapVersions, DrawnBoxHoldsOnlyForItsVersion) {
    auto h = blank(8, 8);
    SoftBitmap& b = soft_bitmap(h);
    EXPECT_FALSE(b.drawn_box());
    const std::array<std::uint32_t, 4> box{1, 2, 5, 6};
    b.set_filtered(counting(8, 8), box);
    EXPECT_EQ(b.drawn_box(), box);
    b.set_surface(counting(8, 8));
    EXPECT_FALSE(b.drawn_box());
    // The box is set afresh before each way of losing it, because the step before has already
    // dropped it. Filtering with no box clears an older one, and a blit drops it even when it
    // writes a single pixel.
    b.set_filtered(counting(8, 8), box);
    b.set_filtered(counting(8, 8), std::nullopt);
    EXPECT_FALSE(b.drawn_box());
    b.set_filtered(counting(8, 8), box);
    b.blit(counting(1, 1), 0, 0);
    EXPECT_FALSE(b.drawn_box());
}

// --- blit ---

TEST(SoftBitmapBlit, CopiesClippedIntoSurfaceAndIntoUniquePixmap) {
    struct Case {
        std::uint32_t x, y;
    };
    for (bool as_pixmap : {false, true}) {
        // The offsets cover a full fit, a part cut off on the right, a part with one pixel left in
        // the corner, and starts exactly on or well past the right and bottom edges, where nothing
        // may be written.
        for (Case c : {Case{0, 0}, Case{3, 1}, Case{4, 3}, Case{5, 0}, Case{0, 4}, Case{9, 9}}) {
            auto h = blank(5, 4);
            SoftBitmap& b = soft_bitmap(h);
            b.set_surface(counting(5, 4, 100));
            // The returned pixmap is let go at once, so the bitmap holds it alone and the blit may
            // write in place. The shared case has its own test below.
            if (as_pixmap) (void)b.pixmap();
            const raster::Surface part = counting(3, 2, 1000);
            b.blit(part, c.x, c.y);
            if (as_pixmap) {
                EXPECT_EQ(b.pixels_kind(), 2u) << "written in place";
            }
            std::vector<std::uint32_t> want(20);
            for (std::uint32_t i = 0; i < 20; ++i) want[i] = 100 + i;
            // For offset (3, 1) two of the three columns fit: words 8 and 9 become 1000 and 1001,
            // and words 13 and 14 become 1003 and 1004. The bases 100 and 1000 keep old and new
            // words apart.
            for (std::uint32_t r = 0; r < 2; ++r)
                for (std::uint32_t col = 0; col < 3; ++col)
                    if (c.x + col < 5 && c.y + r < 4) want[(c.y + r) * 5 + c.x + col] = 1000 + r * 3 + col;
            EXPECT_EQ(words_of(b), want) << "at " << c.x << "," << c.y << (as_pixmap ? " pixmap" : " surface");
        }
    }
}

TEST(SoftBitmapBlit, SharedPixmapIsCopiedNotWrittenUnderThePaint) {
    auto h = blank(2, 2);
    SoftBitmap& b = soft_bitmap(h);
    b.set_surface(counting(2, 2, 10));
    SharedPixmap paint = b.pixmap();
    // The paint still holds the pixmap, so the bitmap writes into a copy: word 3 is 77 in the
    // bitmap and stays 13 for the paint.
    b.blit(counting(1, 1, 77), 1, 1);
    EXPECT_EQ(paint->buf, (std::vector<std::uint32_t>{10, 11, 12, 13}));
    EXPECT_EQ(words_of(b), (std::vector<std::uint32_t>{10, 11, 12, 77}));
}

// --- memory accounting ---

TEST(SoftBitmapBytes, CountedWhileHeldAndNotLetGo) {
    // The counter is shared by all bitmaps, so the tests compare with its value at the start and
    // never with zero.
    const std::uint64_t base = BITMAP_BYTES.load();
    {
        auto h = blank(10, 10);
        SoftBitmap& b = soft_bitmap(h);
        // 10 × 10 pixels of 4 bytes. They are counted from creation on, although a blank bitmap
        // has no pixels yet.
        EXPECT_EQ(b.bytes, 400u);
        EXPECT_EQ(BITMAP_BYTES.load(), base + 400);
        b.surface();
        EXPECT_EQ(b.ram_bytes(), 400u);
        // Nothing here reads the record; only its presence matters. The deleter casts back to int,
        // so the block is freed as the type it was made with.
        b.set_drawn(std::shared_ptr<DrawnRecord>(reinterpret_cast<DrawnRecord*>(new int(3)),
                                                 [](DrawnRecord* p) { delete reinterpret_cast<int*>(p); }));
        // Set by hand so that the check after let_go() can see it being cleared.
        b.lost.store(true);
        EXPECT_TRUE(b.let_go());
        EXPECT_FALSE(b.lost.load());
        EXPECT_FALSE(b.drawn());
        EXPECT_EQ(b.pixels_kind(), 0u);
        EXPECT_EQ(b.ram_bytes(), 0u);
        EXPECT_EQ(BITMAP_BYTES.load(), base);
        // A second let_go has nothing to release. It says so by returning false, and it must not
        // subtract the 400 bytes again, which would take the count below base.
        EXPECT_FALSE(b.let_go());
        EXPECT_EQ(BITMAP_BYTES.load(), base);
        // Using the pixels again ends the away state and adds the bytes back. Without that, a
        // later let_go or the destructor would subtract bytes that were no longer counted.
        b.surface();  // counted again
        EXPECT_FALSE(b.away.load());
        EXPECT_EQ(BITMAP_BYTES.load(), base + 400);
        EXPECT_TRUE(b.let_go());
    }
    EXPECT_EQ(BITMAP_BYTES.load(), base) << "a let-go bitmap subtracts nothing when dropped";
    {
        auto h = blank(10, 10);
        // surface() isn't the one way back: pixmap() and set_surface() must restore the count as
        // well. The 3 × 3 surface would be 36 bytes, but the bitmap goes on counting the 400 it
        // was created with, so adding and subtracting stay equal.
        soft_bitmap(h).let_go();
        soft_bitmap(h).pixmap();
        EXPECT_EQ(BITMAP_BYTES.load(), base + 400);
        soft_bitmap(h).let_go();
        soft_bitmap(h).set_surface(counting(3, 3));
        EXPECT_EQ(BITMAP_BYTES.load(), base + 400) << "bytes keep their first size";
    }
    EXPECT_EQ(BITMAP_BYTES.load(), base);
}

// --- creation under admission ---

struct Asked {
    // Holds the arguments of the latest question and the number of questions since the fixture's
    // reset. One record is enough, as the tests look at it right after each creation.
    std::uint64_t bytes = 0;
    Kind kind = Kind::Needed;
    std::string label;
    int calls = 0;
};
Asked asked;
bool answer = true;
// Installed through its address as a plain function, so it can't capture anything. That is why the
// record and the answer live at namespace scope.
bool fake_admits(std::uint64_t bytes, Kind kind, std::string_view label) {
    asked.bytes = bytes;
    asked.kind = kind;
    asked.label = std::string(label);
    ++asked.calls;
    return answer;
}

// Swaps the admission hook for the fake during one test. Record and answer are reset first, so no
// test sees the calls or the refusal set by another, and the hook is cleared afterwards.
class Admission : public ::testing::Test {
protected:
    void SetUp() override {
        asked = {};
        answer = true;
        bitmap_testing::set_admission(&fake_admits);
        bitmap_testing::reset_said();
    }
    void TearDown() override { bitmap_testing::set_admission(nullptr); }
};

TEST_F(Admission, AskedFromOneMebibyteWithKindAndLabel) {
    // 1023 × 256 × 4 is 1,047,552 bytes, just under 1 MiB, and isn't asked about. One more column
    // makes exactly 1,048,576, so the limit itself is included.
    ASSERT_TRUE(create_frame_texture(1023, 256));
    EXPECT_EQ(asked.calls, 0);
    ASSERT_TRUE(create_frame_texture(1024, 256));
    EXPECT_EQ(asked.calls, 1);
    EXPECT_EQ(asked.bytes, 1u << 20);
    EXPECT_EQ(asked.kind, Kind::Frame);
    EXPECT_EQ(asked.label, "a refused cache's frame texture");
    ASSERT_TRUE(create_empty_texture(1024, 512));
    EXPECT_EQ(asked.kind, Kind::Cache);
    EXPECT_EQ(asked.label, "a cache texture");
    auto d = create_texture_for_draw(512, 512);
    ASSERT_TRUE(d);
    EXPECT_EQ(asked.kind, Kind::Needed);
    EXPECT_EQ(asked.label, "a BitmapData.draw temporary");
    // A draw temporary comes with its surface already made, unlike an empty texture, which starts
    // blank.
    EXPECT_EQ(soft_bitmap(*d).pixels_kind(), 1u);
    EXPECT_EQ(soft_bitmap(*d).origin, bitmap_stats::Origin::Cache);
}

TEST_F(Admission, RefusalsAreOutOfMemoryAndCountNothing) {
    answer = false;
    const std::uint64_t base = BITMAP_BYTES.load();
    // Each size here is above 1 MiB, so each one is asked about and refused. The bytes must not be
    // counted before the answer is known, or the total checked below would have grown.
    for (auto made : {create_frame_texture(1024, 1025), create_frame_texture(1024, 1025),
                      create_empty_texture(2048, 2048), create_texture_for_draw(1024, 1024)}) {
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error().kind, ErrorKind::OutOfMemory);
    }
    EXPECT_EQ(BITMAP_BYTES.load(), base);
    // 40,000 bytes are under the limit, so creation succeeds even while the fake would say no.
    EXPECT_TRUE(create_empty_texture(100, 100)) << "small sizes aren't asked";
}

TEST_F(Admission, TooWideIsRefusedWithoutAsking) {
    // The width alone rules these out before any admission question: a row of 2^29 pixels of 4
    // bytes is already 2^31 bytes.
    for (auto made : {create_empty_texture(1u << 29, 1), create_texture_for_draw(1u << 29, 1)}) {
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error().kind, ErrorKind::OutOfMemory);
    }
    EXPECT_EQ(asked.calls, 0);
    // Zero width is an error here, whereas create_empty_texture accepts it and falls back to one
    // pixel when the surface is asked for.
    EXPECT_FALSE(create_texture_for_draw(0, 5)) << "a draw temporary needs pixels";
}

// --- registration and updates ---

TEST(SoftBitmapRegister, ConvertsAndRefusesBrokenSizes) {
    const std::uint64_t base = BITMAP_BYTES.load();
    auto rgb = register_bitmap(Bitmap::make(2, 1, BitmapFormat::Rgb, {1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(rgb);
    SoftBitmap& b = soft_bitmap(*rgb);
    EXPECT_EQ(b.origin, bitmap_stats::Origin::Runtime);
    EXPECT_EQ(b.pixels_kind(), 1u);
    {
        SurfaceGuard g = b.surface();
        const auto d = g->data();
        // RGB input has no alpha, so each pixel gets 255 as its fourth byte. The 6 bytes given
        // therefore become 8, and 8 is also what is counted.
        EXPECT_EQ(std::vector<std::uint8_t>(d.begin(), d.end()),
                  (std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
    }
    EXPECT_EQ(BITMAP_BYTES.load(), base + 8);
    EXPECT_EQ(soft_bitmap(*register_text_bitmap(Bitmap::make(1, 1, BitmapFormat::Rgba, {0, 0, 0, 0}))).origin,
              bitmap_stats::Origin::Text);
    EXPECT_EQ(soft_bitmap(*register_bitmap_drawn_only(Bitmap::make(1, 1, BitmapFormat::Rgba, {0, 0, 0, 0}))).origin,
              bitmap_stats::Origin::Swf);
    // Read again after the successful registrations, so the check at the end covers the two
    // refused pictures alone.
    const std::uint64_t before = BITMAP_BYTES.load();
    Bitmap empty;
    empty.width = 0;
    empty.height = 10;
    auto refused = register_bitmap(empty);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ErrorKind::OutOfMemory);
    Bitmap short_data;
    short_data.width = 2;
    short_data.height = 2;
    short_data.data.assign(12, 0);
    EXPECT_FALSE(register_bitmap(short_data));
    EXPECT_EQ(BITMAP_BYTES.load(), before);
}

// Byte i holds base + i, cut to 8 bits, so the expected byte at any offset can be worked out
// without a table.
Bitmap rgba_counting(std::uint32_t w, std::uint32_t h, std::uint8_t base) {
    std::vector<std::uint8_t> d(std::size_t{w} * h * 4);
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(base + i);
    return Bitmap::make(w, h, BitmapFormat::Rgba, std::move(d));
}

TEST(SoftBitmapUpdate, RegionClippedToTheBitmap) {
    struct Case {
        PixelRegion region;
    };
    // Both entries: a picture taken over, and rows that stay the caller's.
    for (bool rows : {false, true})
        for (Case c :
             {Case{{0, 0, 4, 3}}, Case{{2, 1, 9, 9}}, Case{{3, 2, 4, 3}}, Case{{4, 0, 8, 3}}, Case{{1, 1, 1, 3}}}) {
            // A new bitmap for each region, so writes is counted from zero and no earlier update
            // shows through.
            auto h = *register_bitmap(rgba_counting(4, 3, 0));
            SoftBitmap& b = soft_bitmap(h);
            // Marks the pixels as lost beforehand, so the update is seen to clear the mark.
            b.lost.store(true);
            const std::uint64_t v = b.version.load();
            const Bitmap fresh = rgba_counting(4, 3, 100);
            if (rows) {
                ASSERT_TRUE(update_texture_rows(h, fresh.data, 4, 3, c.region));
            } else {
                ASSERT_TRUE(update_texture(h, fresh, c.region));
            }
            std::vector<std::uint8_t> want(48);
            for (std::uint32_t y = 0; y < 3; ++y)
                for (std::uint32_t x = 0; x < 4; ++x)
                    for (std::uint32_t k = 0; k < 4; ++k) {
                        const std::size_t i = (y * 4 + x) * 4 + k;
                        // The maxima are exclusive. {2, 1, 9, 9} covers columns 2 to 3 and rows 1
                        // to 2 of the 4 × 3 picture, {4, 0, 8, 3} starts past the right edge, and
                        // {1, 1, 1, 3} has no width, so the last two change nothing.
                        const bool inside =
                            x >= c.region.x_min && x < c.region.x_max && y >= c.region.y_min && y < c.region.y_max;
                        // The source is a full-size picture read at the same offset as the target.
                        // For region {3, 2, 4, 3} bytes 44 to 47 become 144 to 147 and the others
                        // keep their own index.
                        want[i] = static_cast<std::uint8_t>(inside ? 100 + i : i);
                    }
            SurfaceGuard g = b.surface();
            EXPECT_EQ(std::vector<std::uint8_t>(g->data().begin(), g->data().end()), want);
            EXPECT_FALSE(b.lost.load());
            // Counted once per successful update, even if clipping leaves no pixel to write. The
            // version goes up in that case too.
            EXPECT_EQ(b.writes.load(), 1u);
            EXPECT_GT(b.version.load(), v);
        }
}

TEST(SoftBitmapUpdate, OtherSizeReplacesWholeAndKeepsTheCountedBytes) {
    auto h = *register_bitmap(rgba_counting(4, 3, 0));
    SoftBitmap& b = soft_bitmap(h);
    const std::uint64_t counted = BITMAP_BYTES.load();
    // The region names one pixel, but the new picture has another size, so the region is ignored
    // and all of the picture replaces the old one.
    ASSERT_TRUE(update_texture(h, rgba_counting(2, 2, 50), PixelRegion{0, 0, 1, 1}));
    EXPECT_EQ(b.width(), 2u);
    EXPECT_EQ(b.height(), 2u);
    // Still 4 × 3 × 4 and not the 16 bytes of the new picture: the counted size is fixed at
    // creation, so the same amount comes off in the end.
    EXPECT_EQ(b.bytes, 48u);
    EXPECT_EQ(BITMAP_BYTES.load(), counted);
    SurfaceGuard g = b.surface();
    EXPECT_EQ(g->data()[15], 65);
}

TEST(SoftBitmapUpdate, RowsOfOtherSizeReplaceWholeAndStayTheCallers) {
    auto h = *register_bitmap(rgba_counting(4, 3, 0));
    SoftBitmap& b = soft_bitmap(h);
    const Bitmap rows = rgba_counting(2, 2, 50);
    ASSERT_TRUE(update_texture_rows(h, rows.data, 2, 2, PixelRegion{0, 0, 1, 1}));
    EXPECT_EQ(b.width(), 2u);
    EXPECT_EQ(b.height(), 2u);
    // The last byte, 50 + 15, is still there after the call: the rows were copied and not moved
    // from.
    EXPECT_EQ(rows.data[15], 65);
    SurfaceGuard g = b.surface();
    EXPECT_EQ(std::vector<std::uint8_t>(g->data().begin(), g->data().end()), rows.data);
}

TEST(SoftBitmapHandles, ForeignHandleIsAProgrammingError) {
    struct Other : pennon_render::BitmapHandleImpl {};
    BitmapHandle other = std::make_shared<Other>();
    // Asking whether a handle is a software bitmap is allowed and gives null. The two calls below
    // take it for granted that it is, so a foreign handle makes them panic.
    EXPECT_EQ(as_soft_bitmap(other), nullptr);
    EXPECT_THROW(soft_bitmap(other), pennon::Panic);
    EXPECT_THROW(sync_of(other), pennon::Panic);
}

// --- read-back ---

TEST(SoftBitmapSync, ReadsTheDrawnPixelsBackClipped) {
    auto h = blank(4, 3);
    SoftBitmap& b = soft_bitmap(h);
    // Each word is this base plus its pixel index, so a value read back tells which pixel it came
    // from. Twelve pixels change nothing but the lowest byte.
    b.set_surface(counting(4, 3, 0x01020300));
    SoftSync whole = sync_of(h);
    EXPECT_EQ(whole.bounds, (PixelRegion{0, 0, 4, 3}));

    struct Case {
        PixelRegion bounds;
        std::uint32_t x0, y0, x1, y1;
    };
    // The last four numbers are the clipped box. Bounds {1, 1, 3, 9} stop at row 3, which leaves 2
    // × 2 pixels: a stride of 8 and 16 bytes in all.
    for (Case c : {Case{{0, 0, 4, 3}, 0, 0, 4, 3}, Case{{1, 1, 3, 9}, 1, 1, 3, 3}, Case{{3, 2, 10, 10}, 3, 2, 4, 3}}) {
        int calls = 0;
        read_back(SoftSync{h, c.bounds}, [&](std::span<const std::uint8_t> bytes, std::size_t stride) {
            ++calls;
            // A failed ASSERT leaves just the callback, not the test. It still keeps the loop
            // below from reading past a span of the wrong size.
            ASSERT_EQ(stride, (c.x1 - c.x0) * 4);
            ASSERT_EQ(bytes.size(), stride * (c.y1 - c.y0));
            for (std::uint32_t y = c.y0; y < c.y1; ++y)
                for (std::uint32_t x = c.x0; x < c.x1; ++x) {
                    std::uint32_t w;
                    // The span is typed as bytes, so the word is copied out and not read through a
                    // cast pointer, which would need the right alignment.
                    std::memcpy(&w, bytes.data() + (y - c.y0) * stride + (x - c.x0) * 4, 4);
                    EXPECT_EQ(w, 0x01020300u + y * 4 + x);
                }
        });
        EXPECT_EQ(calls, 1);
    }
    // Bounds past the right edge, below the bottom, and with x_min beyond x_max. The callback
    // still runs once, with an empty span and a stride of 0, so a caller that waits for it isn't
    // left without an answer.
    for (PixelRegion outside : {PixelRegion{4, 0, 8, 3}, PixelRegion{0, 3, 4, 9}, PixelRegion{2, 2, 1, 3}}) {
        int calls = 0;
        read_back(SoftSync{h, outside}, [&](std::span<const std::uint8_t> bytes, std::size_t stride) {
            ++calls;
            EXPECT_TRUE(bytes.empty());
            EXPECT_EQ(stride, 0u);
        });
        EXPECT_EQ(calls, 1);
    }
}

// --- GPU copies ---

std::atomic<int> twins_freed{0};
// Counts destructions, so a test can tell a copy that is merely queued from one that is really
// freed.
struct CountingTwin : Twin {
    ~CountingTwin() override { twins_freed.fetch_add(1); }
};

TEST(SoftBitmapGpu, DroppedOnARasterThreadTheCopyIsHandedOver) {
    // Frees what earlier tests may have left queued. The counter is cleared after that, so none of
    // those copies are counted here.
    handed_over::free_queued();
    twins_freed = 0;
    auto h1 = blank(2, 2);
    soft_bitmap(h1).set_gpu(std::make_unique<CountingTwin>());
    // The handle is moved in, so the thread owns the last reference and the bitmap dies there. The
    // lambda has to be mutable for reset() to change its captured handle.
    std::thread([h = std::move(h1)]() mutable {
        engine::RASTER_THREAD = true;
        h.reset();
    }).join();
    // The raster thread has ended, and its copy is queued but not freed. It goes when this thread
    // calls free_queued(), which returns how many it freed.
    EXPECT_EQ(handed_over::queued(), 1u);
    EXPECT_EQ(twins_freed.load(), 0);
    EXPECT_EQ(handed_over::free_queued(), 1u);
    EXPECT_EQ(twins_freed.load(), 1);

    auto h2 = blank(2, 2);
    soft_bitmap(h2).set_gpu(std::make_unique<CountingTwin>());
    // This thread isn't marked as a raster thread, so the copy is freed on the spot and never
    // queued. The count of 2 includes the first copy.
    h2.reset();
    EXPECT_EQ(handed_over::queued(), 0u);
    EXPECT_EQ(twins_freed.load(), 2);
}

// --- concurrency ---

TEST(SoftBitmapThreads, FormsWritesTintsAndShedsAtOnceStayConsistent) {
    // The shift is done in 64 bits: 8 << 30 is 2^33 and doesn't fit in 32.
    scratch::SYSTEM_MEMORY.store(std::uint64_t{8} << 30);
    const std::uint64_t base = BITMAP_BYTES.load();
    {
        auto h = blank(64, 32);
        SoftBitmap& b = soft_bitmap(h);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        // Starts a thread that waits for go and then runs its body 300 times. The body is copied
        // into the thread, but go and b are used by reference, so both must outlive the joins
        // below.
        auto spin = [&](auto body) {
            threads.emplace_back([&go, body]() mutable {
                while (!go.load()) std::this_thread::yield();
                for (int i = 0; i < 300; ++i) body(i);
            });
        };
        spin([&](int i) {
            SurfaceGuard g = b.surface();
            g->pixels()[static_cast<std::size_t>(i) % g->pixels().size()] = 0xff000000u;
        });
        spin([&](int) {
            SharedPixmap pm = b.pixmap();
            if (pm) {
                // Other threads swap and rewrite the pixels meanwhile, so nothing can be said
                // about their values. The buffer must still fit the width and height it came with.
                EXPECT_EQ(pm->buf.size(), std::size_t{pm->width} * pm->height);
            }
        });
        // x runs from 0 to 69 on a 64-wide bitmap: whole blits up to 60, clipped ones from 61 to
        // 63, and blits that miss entirely from 64 on.
        spin([&](int i) { b.blit(counting(4, 4), static_cast<std::uint32_t>(i % 70), 3); });
        spin([&](int i) {
            const float add = static_cast<float>(i % 3) / 255.0f;
            SharedPixmap t = tints::tinted_copy(b, {1, 1, 1, 1}, {add, 0, 0, 0});
            if (t) {
                EXPECT_EQ(t->buf.size(), std::size_t{t->width} * t->height);
            }
        });
        spin([&](int i) {
            // The intervals 7, 5 and 11 share no factor, so letting go, replacing and dropping
            // tints fall together in changing combinations instead of one fixed pattern.
            if (i % 7 == 0) b.let_go();
            (void)b.ram_bytes();
            if (i % 5 == 0) b.set_surface(counting(64, 32));
            if (i % 11 == 0) {
                tints::drop_frame_tints();
                tints::frame_done();
            }
        });
        // Released once all threads exist, so their loops overlap. The joins come before the
        // checks below, which need pixels that nobody is changing any more.
        go = true;
        for (auto& t : threads) t.join();
        // Whatever copy the slot kept must be of the pixels as they are now.
        for (int i = 0; i < 3; ++i) {
            // The same three add values the tint thread used, so a copy kept from older pixels
            // would match by its tint and must be told apart by the state of the bitmap.
            const std::array<float, 4> add{static_cast<float>(i) / 255.0f, 0, 0, 0};
            SharedPixmap t = tints::tinted_copy(b, {1, 1, 1, 1}, add);
            SharedPixmap now = b.pixmap();
            ASSERT_TRUE(t && now);
            // The expected words are worked out from the current pixmap directly, without going
            // through the kept tints, so a stale copy can't agree with itself.
            std::vector<std::uint32_t> want(now->buf.size());
            raster::Surface::tint_into({reinterpret_cast<const std::uint8_t*>(now->buf.data()), now->buf.size() * 4},
                                       {reinterpret_cast<std::uint8_t*>(want.data()), want.size() * 4}, {1, 1, 1, 1},
                                       add);
            EXPECT_EQ(t->buf, want) << "add " << i;
        }
        b.surface();
        // Whichever of the racing calls came last, the bitmap is in use now, so its 64 × 32 × 4 =
        // 8,192 bytes must be counted exactly once.
        EXPECT_EQ(BITMAP_BYTES.load(), base + b.bytes);
    }
    EXPECT_EQ(BITMAP_BYTES.load(), base);
    // Kept tints aren't part of the count just checked, which has already returned to base. They
    // have a total of their own, and release() must bring both it and the number kept down to
    // zero.
    tints::release();
    EXPECT_EQ(tints::kept_count(), 0u);
    EXPECT_EQ(tints::BYTES.load(), 0u);
}

}  // namespace
}  // namespace pennon_render_software::soft_bitmap_test
