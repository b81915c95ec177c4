/*
 * Drives a GPU backend and its texture pool on a device opened by the test support, and compares
 * what comes back with fixture files, worked-out numbers and the backend's own counters. Most
 * backend tests go the same way: make_backend opens a device, a bitmap is registered or an empty
 * texture created, it is updated or dropped, and read_back fetches the texels through a sync
 * handle. Handles own their textures, so several tests drop one on purpose to see its texture land
 * in a list for reuse. Failures are provoked through the shared descriptors, by failing
 * allocations or marking the device lost. Tests share no backend, but the environment and the
 * memory ceiling level are process-wide and are put back after use.
 */
#include "render/gpu/gpu_backend.hpp"
#include "memory/memory_ceiling.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/bitmap_clamp.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/surface.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/readback.hpp"
#include "render/gpu/spare_textures.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/try.hpp"

namespace pennon_render_gpu::gpu_backend_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;

// Reads a whole fixture file as raw bytes. A missing file fails the running test without stopping
// it, since ASSERT macros cannot be used in a function that returns a value; the caller then gets
// an empty vector.
std::vector<std::uint8_t> fixture(const char* name) {
    std::ifstream f(std::string(GPU_FIXTURES) + "/" + name, std::ios::binary);
    EXPECT_TRUE(f) << name;
    return {std::istreambuf_iterator<char>(f), {}};
}

// Loads a fixture as RGBA and checks that it holds w * h * 4 bytes, 61 * 37 * 4 = 9028 for
// picture.rgba. The product is formed in size_t so that it cannot wrap at 32 bits.
Bitmap picture(const char* name, std::uint32_t w, std::uint32_t h) {
    auto data = fixture(name);
    EXPECT_EQ(data.size(), std::size_t{w} * h * 4) << name;
    return Bitmap::make(w, h, BitmapFormat::Rgba, std::move(data));
}

// Returns null both when no device can be opened and when the backend cannot be created, so
// callers must check the pointer before using it. The fake environment is empty: no switch of the
// machine running the test can change the outcome.
std::unique_ptr<Backend> make_backend(std::uint32_t w = 64, std::uint32_t h = 48) {
    auto d = testing::open_descriptors();
    if (!d) return nullptr;
    auto made =
        Backend::create(d, PictureTarget(w, h, pennon_webgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

// One finished readback. row_bytes is the distance between row starts as delivered, and bytes the
// length of the delivered span; both include the padding that pixels leaves out.
struct Readback {
    std::vector<std::uint8_t> pixels;  // tightly packed
    std::uint32_t row_bytes = 0;
    std::size_t bytes = 0;
};

// Reads a region of a bitmap back the way a drawing into it is read.
std::expected<Readback, Error> read_back(Backend& b, const BitmapHandle& handle, PixelRegion area) {
    Readback out;
    // Reading takes two steps: a sync handle is made for the bitmap region, then moved into the
    // resolve call, which hands the mapped rows to the callback. The callback copies them, so the
    // result does not depend on the span after the call.
    auto sync = b.make_queue_sync_handle(TextureTarget{}, std::nullopt, handle, area);
    auto done = b.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
        out.row_bytes = row;
        out.bytes = rows.size();
        // Row y starts at y * row, but just width * 4 bytes of it are pixels. For 61 pixels that
        // is 244 bytes out of a 256-byte row.
        for (std::uint32_t y = 0; y < area.height(); ++y)
            out.pixels.insert(out.pixels.end(), rows.begin() + std::size_t{y} * row,
                              rows.begin() + std::size_t{y} * row + area.width() * 4);
    });
    PENNON_TRY_VOID(done);
    return out;
}

// A switch has three outcomes: true, false and unset. Blanks around the word are dropped, Unicode
// ones such as U+00A0 and U+3000 included, but case counts: "ON" is as good as no switch.
TEST(EnvFlag, OnlyExactWordsCount) {
    const std::pair<std::optional<std::string>, std::optional<bool>> cases[] = {
        {std::nullopt, std::nullopt},
        {"1", true},
        {"on", true},
        {"true", true},
        {" true ", true},
        {"\u00a0off\u3000", false},
        {"0", false},
        {"false", false},
        {"ON", std::nullopt},
        {"yes", std::nullopt},
        {"", std::nullopt},
        {"\xff", std::nullopt},
    };
    for (const auto& [value, want] : cases) {
        std::map<std::string, std::string> env;
        // For nullopt the name stays out of the map, so a missing variable and an empty one are
        // separate cases with the same answer.
        if (value) env["PENNON_X"] = *value;
        EXPECT_EQ(env_flag("PENNON_X", testing::fake_env(env)), want) << value.value_or("<unset>");
    }
}

// Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either: a
// switch holding one is unset, not set to something odd.
TEST(ProcessEnv, IllFormedValuesCountAsAbsent) {
    const std::pair<std::string, bool> cases[] = {
        {"1", true},
        {"\xe4\xb8\xad", true},
        {"\xff", false},
        {"\xe0\x80\xaf", false},      // overlong "/"
        {"\xed\xa0\x80", false},      // a surrogate
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"\xe4\xb8", false},          // cut short
    };
    // The lookup is made once, before the variable is first set, so the cases also need it to read
    // the environment at the time of the call.
    const EnvLookup env = process_env();
    for (const auto& [value, kept] : cases) {
        ASSERT_EQ(::setenv("PENNON_TEST_ENV_VALUE", value.c_str(), 1), 0);
        EXPECT_EQ(env("PENNON_TEST_ENV_VALUE"), kept ? std::optional(value) : std::nullopt) << value;
    }
    ::unsetenv("PENNON_TEST_ENV_VALUE");
    // The same lookup must notice that the variable has gone again.
    EXPECT_EQ(env("PENNON_TEST_ENV_VALUE"), std::nullopt);
}

// Sides are rounded up to a step that widens with the size. A fixed step of 64 would do for 1 and
// 65, but would give 704 for 700 and leave 16000 as it is, where 768 and 16384 are wanted.
TEST(TargetGrowth, StepsFollowTheSize) {
    const std::array<std::pair<std::uint32_t, std::uint32_t>, 7> cases{
        {{1000, 1024}, {1500, 1536}, {3000, 3072}, {65, 128}, {1, 64}, {700, 768}, {16000, 16384}}};
    for (auto [side, want] : cases) EXPECT_EQ(grown_side(side, 16384), want) << side;
    // The second argument caps the result: 16000 would grow to 16384, but no more than 16001 is
    // allowed.
    EXPECT_EQ(grown_side(16000, 16001), 16001u);
}

// The longer side is brought down to the limit and the other by the same ratio. For 5000x2000 at
// 4096 the height is 2000 * 4096 / 5000 = 1638.4, giving 1638. A very thin bitmap can end up with
// a side of 0: 1 * 10 / 30 is below one.
TEST(ClampBitmap, SizesFitTheLargestSide) {
    struct Case {
        std::uint32_t side, w, h, want_w, want_h;
    };
    const Case cases[] = {
        {4096, 5000, 2000, 4096, 1638},
        {4096, 1000, 9000, 455, 4096},
        {4096, 4096, 4096, 4096, 4096},
        {64, 200, 120, 64, 38},
        {10, 1, 30, 0, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clamped_size(c.side, c.w, c.h), std::pair(c.want_w, c.want_h)) << c.w << "x" << c.h;
    // A bitmap exactly at the limit is not touched: the answer is false and the bytes stay the
    // same.
    Bitmap exact = Bitmap::make(8, 8, BitmapFormat::Rgba, std::vector<std::uint8_t>(256, 9));
    EXPECT_FALSE(clamp_bitmap(8, exact));
    EXPECT_EQ(exact.data, std::vector<std::uint8_t>(256, 9));
}

TEST(ClampBitmap, CatmullRomMatchesImageMagick) {
    auto big = picture("big.rgba", 200, 120);
    // clamp_bitmap works in place and answers true when it has scaled. The size is the one from
    // the table above, 120 * 64 / 200 = 38.4, so 38 rows.
    ASSERT_TRUE(clamp_bitmap(64, big));
    ASSERT_EQ(big.width, 64u);
    ASSERT_EQ(big.height, 38u);
    auto want = fixture("big_catrom.rgba");
    ASSERT_EQ(big.data.size(), want.size());
    // The largest difference over all bytes. Up to 2 of 255 is accepted, which leaves room for
    // rounding between the two scalers.
    int worst = 0;
    for (std::size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(int{big.data[i]} - int{want[i]}));
    EXPECT_LE(worst, 2);
}

TEST(GpuBackend, BitmapsReadBackByteForByte) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto want = fixture("picture.rgba");
    using Register = std::expected<BitmapHandle, Error> (Backend::*)(Bitmap);
    // The three ways to register a bitmap take the same argument and return the same type, so one
    // loop covers them through member pointers. What differs here is the written mark, which is
    // Never for a bitmap that is just drawn.
    const std::pair<Register, Written> uses[] = {{&Backend::register_bitmap, Written::Freely},
                                                 {&Backend::register_text_bitmap, Written::Freely},
                                                 {&Backend::register_bitmap_drawn_only, Written::Never}};
    for (auto [reg, written] : uses) {
        auto handle = ((*b).*reg)(picture("picture.rgba", 61, 37));
        ASSERT_TRUE(handle);
        // A cast to a reference throws std::bad_cast if the handle holds some other type, so this
        // line is a check as well.
        auto& texture = dynamic_cast<Texture&>(**handle);
        EXPECT_EQ(texture.written, written);
        EXPECT_EQ(texture.size, std::pair(61u, 37u));
        // Counted as packed texels, 9028 bytes, without the row padding that a readback adds.
        EXPECT_EQ(texture.counted_bytes(), 61u * 37 * 4);
        auto read = read_back(*b, *handle, PixelRegion::for_whole_size(61, 37));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->row_bytes, 256u);  // 244 padded to the copy alignment
        EXPECT_EQ(read->pixels, want);
        EXPECT_EQ(texture.copy_count, 1);
    }
    // An RGB picture is widened to opaque RGBA.
    std::vector<std::uint8_t> rgb;
    // Drops every fourth byte, the alpha, to make an RGB picture of the same pixels.
    for (std::size_t i = 0; i < want.size(); i += 4) rgb.insert(rgb.end(), want.begin() + i, want.begin() + i + 3);
    auto handle = b->register_bitmap(Bitmap::make(61, 37, BitmapFormat::Rgb, rgb));
    ASSERT_TRUE(handle);
    // A region is x_min, y_min, x_max, y_max with the maxima outside, so this one is 17 pixels
    // wide and 5 high.
    auto read = read_back(*b, *handle, {3, 4, 20, 9});
    ASSERT_TRUE(read);
    // The readback starts at the region's corner, the fixture at its own. Pixel (3, 4) is byte 0
    // of the one and byte (4 * 61 + 3) * 4 = 988 of the other. Alpha must be 255, whatever the
    // fixture holds there.
    for (std::uint32_t y = 4; y < 9; ++y)
        for (std::uint32_t x = 3; x < 20; ++x)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(read->pixels[((y - 4) * 17 + (x - 3)) * 4 + c], c == 3 ? 255 : want[(y * 61 + x) * 4 + c]);
}

TEST(GpuBackend, BitmapsOverTheDeviceLimitAreScaledDown) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto side = b->descriptors()->limits.max_texture_dimension_2d;
    // Six pixels over whatever limit this device has. The scaled height lies just under 2 before
    // rounding, so the expected size is taken from clamped_size and not written out.
    const std::uint32_t w = side + 6, h = 2;
    auto handle = b->register_bitmap(
        Bitmap::make(w, h, BitmapFormat::Rgba, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 0x33)));
    ASSERT_TRUE(handle);
    auto& texture = dynamic_cast<Texture&>(**handle);
    auto [cw, ch] = clamped_size(side, w, h);
    // The handle goes on reporting the size that was asked for; the texture behind it has the
    // clamped one. Code that addresses texels must not mix the two.
    EXPECT_EQ(texture.size, std::pair(w, h));
    EXPECT_EQ(pennon_webgpu::texture_descriptor(texture.texture).size, (pennon_webgpu::Extent3d{cw, ch, 1}));
    // The region is in texels of the scaled texture: its last three columns. The bitmap has one
    // flat colour, which scaling leaves as it is, so the bytes can be compared exactly.
    auto read = read_back(*b, *handle, {side - 3, 0, side, ch});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pixels, std::vector<std::uint8_t>(std::size_t{3} * ch * 4, 0x33));
    // An update is scaled the same way and written whole, whatever its region.
    ASSERT_TRUE(b->update_texture(
        *handle, Bitmap::make(w, h, BitmapFormat::Rgba, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 0x77)),
        {0, 0, 1, 1}));
    // The update named just the first pixel, yet the last columns have the new colour.
    EXPECT_EQ(read_back(*b, *handle, {side - 3, 0, side, ch})->pixels,
              std::vector<std::uint8_t>(std::size_t{3} * ch * 4, 0x77));
}

// A GPU texture cannot have a side of 0, so a 1x1 texture stands behind such a bitmap while the
// handle still reports the size asked for.
TEST(GpuBackend, ZeroSidedBitmapsGetOneTransparentTexel) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{0, 5}, {7, 0}, {0, 0}};
    for (auto [w, h] : sizes) {
        auto handle = b->register_bitmap(Bitmap::make(w, h, BitmapFormat::Rgba, {}));
        ASSERT_TRUE(handle) << w << "x" << h;
        auto& texture = dynamic_cast<Texture&>(**handle);
        EXPECT_EQ(texture.size, std::pair(w, h));
        EXPECT_EQ(pennon_webgpu::texture_descriptor(texture.texture).size, (pennon_webgpu::Extent3d{1, 1, 1}));
        auto read = read_back(*b, *handle, {0, 0, 1, 1});
        ASSERT_TRUE(read);
        // The one texel reads as four zero bytes, so drawing the bitmap shows nothing.
        EXPECT_EQ(read->pixels, std::vector<std::uint8_t>(4, 0));
        // An update of it writes nothing and answers success.
        EXPECT_TRUE(b->update_texture(*handle, Bitmap::make(1, 1, BitmapFormat::Rgba, {1, 2, 3, 4}), {0, 0, 1, 1}));
        // Still zero, and not 1, 2, 3, 4: the update above did not reach the texel.
        EXPECT_EQ(read_back(*b, *handle, {0, 0, 1, 1})->pixels, std::vector<std::uint8_t>(4, 0));
    }
    // Empty textures accept a zero side too. One that is too high, however, is refused with
    // TooLarge and not scaled down the way register_bitmap scales a bitmap.
    EXPECT_TRUE(b->create_empty_texture(0, 9));
    EXPECT_EQ(b->create_empty_texture(b->viewport_dimensions().width, 16385).error().kind, ErrorKind::TooLarge);
}

// An update hands over a picture laid out like the whole bitmap, and the region selects which of
// its pixels are copied to the same place. Each case starts from a newly registered bitmap, so the
// cases do not build on one another.
TEST(GpuBackend, RegionUpdatesWriteOnlyTheRegion) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto old = fixture("picture.rgba");
    auto fresh = fixture("update.rgba");
    struct Case {
        PixelRegion region;
        std::size_t data_bytes;  // of the new picture handed over
        bool moves;              // the change counters move
    };
    const std::size_t whole = 61 * 37 * 4;
    // The fourth case has 61 * 25 * 4 + 10 = 6110 bytes: rows 0 to 24 and 10 bytes of row 25.
    // Within its region, rows 20 to 24 get new pixels. The 10 bytes belong to x 0 to 2, left of
    // the region, so from row 25 on the region reads 0.
    const Case cases[] = {
        {{10, 5, 30, 25}, whole, true},
        {{0, 0, 61, 37}, whole, true},
        {{10, 5, 10, 25}, whole, false},             // empty: nothing happens
        {{40, 20, 61, 37}, 61 * 25 * 4 + 10, true},  // shorter than its rows: the rest reads 0
        {{0, 30, 61, 37}, whole + 999, true},        // longer: cut
        {{50, 30, 90, 80}, whole, true},             // past the texture: cut to it
    };
    for (const auto& c : cases) {
        auto handle = b->register_bitmap(Bitmap::make(61, 37, BitmapFormat::Rgba, old));
        ASSERT_TRUE(handle);
        auto& texture = dynamic_cast<Texture&>(**handle);
        auto changes = b->texture_changes();
        // Takes as much of the new picture as the case allows. Where the case is longer than the
        // picture, the resize below fills the surplus with 0x5a, a byte that must not show up in
        // the texture.
        std::vector<std::uint8_t> data(fresh.begin(), fresh.begin() + std::min(c.data_bytes, whole));
        data.resize(c.data_bytes, 0x5a);
        // Filled field by field: the data may be shorter or longer than the 61 * 37 * 4 bytes that
        // the size calls for.
        Bitmap update;
        update.width = 61;
        update.height = 37;
        update.format = BitmapFormat::Rgba;
        update.data = data;
        ASSERT_TRUE(b->update_texture(*handle, std::move(update), c.region));
        // One update moves the backend's counter and the texture's version by exactly one, however
        // large the region. An empty region succeeds and moves neither, so nothing that watches
        // them is redone for it.
        EXPECT_EQ(b->texture_changes(), changes + (c.moves ? 1 : 0));
        EXPECT_EQ(texture.version, c.moves ? 1u : 0u);
        auto read = read_back(*b, *handle, PixelRegion::for_whole_size(61, 37));
        ASSERT_TRUE(read);
        for (std::uint32_t y = 0; y < 37; ++y)
            for (std::uint32_t x = 0; x < 61; ++x) {
                std::size_t i = (std::size_t{y} * 61 + x) * 4;
                // The loops end at 61 and 37, so for the region that reaches past the texture this
                // is the part that lies within it.
                bool inside =
                    c.moves && x >= c.region.x_min && x < c.region.x_max && y >= c.region.y_min && y < c.region.y_max;
                for (int k = 0; k < 4; ++k) {
                    // Outside the region the old byte stays; inside it is the new byte, or 0 once
                    // the data has run out. In the short case pixel (40, 24) starts at byte 6016,
                    // below 6110, and is new; (40, 25) starts at 6260 and is 0.
                    std::uint8_t want =
                        !inside ? old[i + k] : (i + k < std::min(c.data_bytes, whole) ? fresh[i + k] : 0);
                    ASSERT_EQ(read->pixels[i + k], want)
                        << x << "," << y << " case " << c.region.x_min << "," << c.region.y_min;
                }
            }
    }
}

TEST(GpuBackend, TextBitmapsOfWholeUploadDevicesAreRewrittenWhole) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto old = fixture("picture.rgba");
    auto fresh = fixture("update.rgba");
    // Whole uploads with and without the last row apart, and a plain bitmap beside them.
    const Uploads whole_split{.whole = true, .split = true}, whole_only{.whole = true}, split_only{.split = true};
    // Strategy, text bitmap or not, and whether updates are expected to write the whole texture.
    // That takes both: a strategy with whole set and a bitmap registered as text.
    const std::tuple<Uploads, bool, bool> cases[] = {
        {whole_split, true, true}, {whole_only, true, true}, {split_only, true, false}, {whole_split, false, false}};
    for (auto [uploads, text, whole] : cases) {
        // Set before registering, because the texture is expected to carry its whole_uploads mark
        // as soon as it exists.
        b->set_upload_strategy(uploads);
        auto bitmap = Bitmap::make(61, 37, BitmapFormat::Rgba, old);
        auto handle = text ? b->register_text_bitmap(std::move(bitmap)) : b->register_bitmap(std::move(bitmap));
        ASSERT_TRUE(handle);
        EXPECT_EQ(dynamic_cast<Texture&>(**handle).whole_uploads, whole);
        EXPECT_EQ(read_back(*b, *handle, PixelRegion::for_whole_size(61, 37))->pixels, old);
        // The region is the same in all the cases. With whole uploads the new picture must appear
        // outside it too; otherwise the old pixels stay there.
        ASSERT_TRUE(b->update_texture(*handle, Bitmap::make(61, 37, BitmapFormat::Rgba, fresh), {10, 5, 30, 25}));
        auto read = read_back(*b, *handle, PixelRegion::for_whole_size(61, 37));
        ASSERT_TRUE(read);
        for (std::size_t i = 0; i < old.size(); ++i) {
            // Turns a byte index back into a pixel: 4 bytes a pixel, 61 pixels a row.
            std::uint32_t x = i / 4 % 61, y = i / 4 / 61;
            bool inside = whole || (x >= 10 && x < 30 && y >= 5 && y < 25);
            ASSERT_EQ(read->pixels[i], inside ? fresh[i] : old[i]) << x << "," << y;
        }
    }
    // A text bitmap of one row is written in one call even with the last row apart.
    b->set_upload_strategy(Uploads{.split = true});
    std::vector<std::uint8_t> row(old.begin(), old.begin() + 61 * 4);
    auto one = b->register_text_bitmap(Bitmap::make(61, 1, BitmapFormat::Rgba, row));
    ASSERT_TRUE(one);
    EXPECT_EQ(read_back(*b, *one, PixelRegion::for_whole_size(61, 1))->pixels, row);
}

// Uploads are counted up as bitmaps are registered. Four of 16 MiB reach 64 MiB exactly and are
// not flushed yet; the fifth goes past it and causes one flush.
TEST(GpuBackend, UploadsPast64MiBFlushOnce) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    std::vector<BitmapHandle> kept;
    const std::uint64_t each = 2048u * 2048 * 4;  // 16 MiB
    for (int i = 0; i < 5; ++i) {
        auto handle = b->register_bitmap(Bitmap::make(2048, 2048, BitmapFormat::Rgba,
                                                      std::vector<std::uint8_t>(each, static_cast<std::uint8_t>(i))));
        ASSERT_TRUE(handle);
        kept.push_back(*handle);
        EXPECT_EQ(b->flushes(), i < 4 ? 0u : 1u);
        // The count is 0 after the fifth bitmap, not 16 MiB, so the flush covers the upload that
        // went over the mark as well.
        EXPECT_EQ(b->uploaded_bytes(), i < 4 ? each * (i + 1) : 0u);
    }
    // Reads the last texel of the fourth bitmap, uploaded before the flush, to see that flushing
    // lost nothing. It was filled with its index, 3.
    auto read = read_back(*b, kept[3], {2047, 2047, 2048, 2048});
    ASSERT_TRUE(read) << read.error().debug();
    EXPECT_EQ(read->pixels, std::vector<std::uint8_t>(4, 3));
}

TEST(GpuBackend, StaleTexturesAreClearedAroundTheirFirstUpdate) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto handle = b->register_bitmap(picture("picture.rgba", 61, 37));
    ASSERT_TRUE(handle);
    auto& texture = dynamic_cast<Texture&>(**handle);
    // Set by hand: the content of a stale texture no longer counts. A partial update must
    // therefore clear the rest, or the old picture would show around the new pixels.
    texture.stale = true;
    auto fresh = fixture("update.rgba");
    ASSERT_TRUE(b->update_texture(*handle, Bitmap::make(61, 37, BitmapFormat::Rgba, fresh), {1, 1, 2, 2}));
    EXPECT_FALSE(texture.stale);
    auto read = read_back(*b, *handle, PixelRegion::for_whole_size(61, 37));
    ASSERT_TRUE(read);
    for (std::size_t i = 0; i < read->pixels.size(); ++i) {
        // The region holds the single pixel (1, 1), which is number 1 * 61 + 1 = 62. All the
        // others must read 0 and not the registered picture.
        bool inside = i / 4 == 62;
        ASSERT_EQ(read->pixels[i], inside ? fresh[i] : 0) << i;
    }
}

// A small readback leaves its buffer in the pool for the next one; a large one does not, so a
// single big read does not hold memory afterwards.
TEST(GpuBackend, LargeReadbacksAreNotPooled) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    // Width, height, expected row bytes, buffers added to the pool. Rows are padded to a multiple
    // of 256: 100 * 4 = 400 becomes 512, and 1100 * 4 = 4400 becomes 4608. The buffers then have
    // 20480 and 4608000 bytes.
    const std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::size_t> cases[] = {{100, 40, 512, 1},
                                                                                          {1100, 1000, 4608, 0}};
    for (auto [w, h, row, pooled] : cases) {
        auto texture = b->create_empty_texture(w, h);
        ASSERT_TRUE(texture);
        // Taken before the read, since the pool still holds the buffer of the first case when the
        // second one runs.
        auto idle = b->readback_pool()->idle();
        auto read = read_back(*b, *texture, PixelRegion::for_whole_size(w, h));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->row_bytes, row);
        // The last row is delivered with its padding too.
        EXPECT_EQ(read->bytes, std::size_t{row} * h);
        EXPECT_EQ(b->readback_pool()->idle(), idle + pooled);
    }
}

// Resolving must fail with the bitmap memory error and must not call the callback, both for a
// handle made by another backend and after the device is lost.
TEST(GpuBackend, LostDevicesAndOtherDeviceSetsReadNothingBack) {
    auto b = make_backend();
    auto other = make_backend();
    ASSERT_TRUE(b && other);
    auto handle = b->register_bitmap(picture("picture.rgba", 61, 37));
    ASSERT_TRUE(handle);
    bool called = false;
    auto refused = [&](Backend& resolver, std::unique_ptr<SyncHandle> sync) {
        auto r = resolver.resolve_sync_handle(std::move(sync), [&](auto, auto) { called = true; });
        EXPECT_FALSE(r);
        // EXPECT_FALSE lets the test go on, and error() may be read only when there is no value.
        if (!r) {
            EXPECT_EQ(r.error().display(), "Out of GPU memory for the bitmap");
        }
        EXPECT_FALSE(called);
    };
    // A handle from another device set (a replaced device) is refused.
    refused(*b, other->make_queue_sync_handle(TextureTarget{}, std::nullopt, *handle, {0, 0, 4, 4}));

    auto changes = b->texture_changes();
    // From here on the device of b counts as lost. The bitmap it made reports that it has to be
    // remade, and reads and updates of it fail.
    b->descriptors()->mark_lost();
    EXPECT_TRUE((*handle)->needs_remaking());
    refused(*b, b->make_queue_sync_handle(TextureTarget{}, std::nullopt, *handle, {0, 0, 4, 4}));
    EXPECT_EQ(b->update_texture(*handle, picture("update.rgba", 61, 37), {0, 0, 4, 4}).error().kind,
              ErrorKind::OutOfMemory);
    // A failed update must not move the counter, as no texture changed.
    EXPECT_EQ(b->texture_changes(), changes);
    // A 3D context names the loss itself, where the bitmap calls above report being out of memory.
    EXPECT_EQ(b->create_context3d(Stage3DProfile::Baseline).error().kind, ErrorKind::DeviceLost);
}

TEST(GpuBackend, RunningOutOfMemoryOnceIsSurvived) {
    // Each case on a device of its own, so that no earlier block has room: 64 MiB
    // asks for memory of its own.
    {
        auto b = make_backend();
        ASSERT_TRUE(b);
        // Dropping the handle at once sends its texture to the list for reuse. With the twin
        // below, one texture waits in each list, and both can be given up when memory runs short.
        b->create_empty_texture(16, 16).value().reset();
        b->create_frame_twin(16, 16).value().reset();
        EXPECT_EQ(b->spare_textures()->count() + b->frame_twins()->count(), 2u);
        // Fails the first attempt and lets the second through, so the call as a whole succeeds.
        b->descriptors()->device.fail_next_allocations(1);
        auto made = b->create_empty_texture(4096, 4096);
        ASSERT_TRUE(made);
        // What was kept for reuse went before the second attempt.
        EXPECT_EQ(b->spare_textures()->count(), 0u);
        EXPECT_EQ(b->frame_twins()->count(), 0u);
        // The mark stays set although the call recovered, so that others can still learn of the
        // shortage.
        EXPECT_TRUE(b->descriptors()->out_of_memory.load());
    }
    {
        auto b = make_backend();
        ASSERT_TRUE(b);
        b->descriptors()->device.fail_next_allocations(1);
        auto big = Bitmap::make(4096, 4096, BitmapFormat::Rgba, std::vector<std::uint8_t>(4096u * 4096 * 4, 0x80));
        // The bitmap is moved in, so its pixels have to last until the second attempt; the texel
        // read below shows that they did.
        auto registered = b->register_bitmap(std::move(big));
        ASSERT_TRUE(registered);
        EXPECT_EQ(read_back(*b, *registered, {4000, 4000, 4001, 4001})->pixels, std::vector<std::uint8_t>(4, 0x80));
    }
    {
        // Running out on both attempts fails with the memory error and keeps nothing.
        auto b = make_backend();
        ASSERT_TRUE(b);
        // Memory in use has to be the same after the refused call, or the failed attempts would
        // stay on the books.
        auto in_use = b->descriptors()->memory->in_use();
        // Two failures use up both attempts.
        b->descriptors()->device.fail_next_allocations(2);
        auto refused = b->create_empty_texture(4096, 4096);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().display(), "Out of GPU memory for the bitmap");
        EXPECT_EQ(b->descriptors()->memory->in_use(), in_use);
        b->descriptors()->device.fail_next_allocations(2);
        EXPECT_FALSE(b->create_frame_twin(4096, 4096));
    }
}

TEST(GpuBackend, EmptyTexturesAndFrameTwinsAreReused) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    pennon_webgpu::Texture first;
    {
        // The handle lives until the end of this block; dropping it there is what puts the texture
        // into the list.
        auto made = b->create_empty_texture(64, 64);
        ASSERT_TRUE(made);
        auto& t = dynamic_cast<Texture&>(**made);
        first = t.texture;
        // A mark left by the former user. The texture must come back with version 0, or the new
        // user would inherit the count.
        t.version = 5;
    }
    EXPECT_EQ(b->spare_textures()->count(), 1u);
    auto again = b->create_empty_texture(64, 64);
    ASSERT_TRUE(again);
    auto& t = dynamic_cast<Texture&>(**again);
    // The same GPU texture, not just one of the same size.
    EXPECT_EQ(t.texture, first);
    EXPECT_EQ(t.version, 0u);
    EXPECT_EQ(t.written, Written::ByCaches);
    EXPECT_NE(b->create_empty_texture(64, 64).value()->id(), (*again)->id());  // another size-64 texture is new

    // Under the memory ceiling a frame texture is freed, not kept.
    auto spares = b->spare_textures()->count();
    // The level is global to the process, so it goes back to 0 right after the drop; otherwise
    // later drops would free their textures too.
    pennon_memory::memory_ceiling::set_level(1);
    b->create_frame_texture(32, 32).value().reset();
    pennon_memory::memory_ceiling::set_level(0);
    EXPECT_EQ(b->spare_textures()->count(), spares);
    b->create_frame_texture(32, 32).value().reset();
    EXPECT_EQ(b->spare_textures()->count(), spares + 1);

    // Frame twins come back for the next twin of their size, for one frame.
    EXPECT_FALSE(b->create_frame_twin(0, 10));
    EXPECT_FALSE(b->create_frame_twin(10, b->descriptors()->limits.max_texture_dimension_2d + 1));
    pennon_webgpu::Texture twin_texture;
    {
        auto twin = b->create_frame_twin(40, 30);
        ASSERT_TRUE(twin);
        twin_texture = dynamic_cast<Texture&>(**twin).texture;
    }
    // The twin made here is dropped at the end of the statement and waits in the list again for
    // the frame ends below.
    EXPECT_EQ(dynamic_cast<Texture&>(**b->create_frame_twin(40, 30)).texture, twin_texture);
    b->end_frame_upkeep();
    b->end_frame_upkeep();
    EXPECT_EQ(b->frame_twins()->count(), 0u);
    // Spare empty textures outlast a frame but not 30 of them.
    EXPECT_GT(b->spare_textures()->count(), 0u);
    for (int i = 0; i < 31; ++i) b->end_frame_upkeep();
    EXPECT_EQ(b->spare_textures()->count(), 0u);
}

// The driver's memory report is read when the backend is created and then at every 48th submitted
// frame, so a changed budget takes effect with a delay.
TEST(GpuBackend, TheDriversReportIsCheckedEvery48Frames) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    std::uint64_t driver_budget = 600u << 20;
    // The function holds a reference to driver_budget, so changing that variable changes what the
    // next check is told.
    d->memory_report = [&] { return std::optional<MemoryReport>(MemoryReport{driver_budget, 1u << 20, 0, false}); };
    auto made =
        Backend::create(d, PictureTarget(16, 16, pennon_webgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    ASSERT_TRUE(made);
    auto& b = **made;
    EXPECT_EQ(b.budget().source, GpuBudget::Source::Driver);
    EXPECT_EQ(d->memory->ceiling.load(), 600u << 20);
    EXPECT_TRUE(b.memory_saving().first);
    driver_budget = 700u << 20;
    // 47 empty frames must leave the limit alone; the 48th, submitted below, takes over the new
    // budget.
    for (int i = 0; i < 47; ++i) b.submit_frame({0, 0, 0, 255}, {}, {});
    EXPECT_EQ(d->memory->ceiling.load(), 600u << 20);
    b.submit_frame({0, 0, 0, 255}, {}, {});
    EXPECT_EQ(d->memory->ceiling.load(), 700u << 20);
    // Running out since the last check caps the limit at the next one.
    d->out_of_memory_seen.store(true);
    // A full round of 48 brings the next check. The driver still says 700 MiB, but the limit has
    // to fall below that because memory ran out.
    for (int i = 0; i < 48; ++i) b.submit_frame({0, 0, 0, 255}, {}, {});
    EXPECT_TRUE(b.budget().ran_out_at);
    EXPECT_LT(d->memory->ceiling.load(), 700u << 20);
    // The function refers to a local variable of this test, so it is taken out before that
    // variable goes away.
    d->memory_report = nullptr;
}

TEST(GpuBackend, StaleCachesAreClearedUntilTheirFrameReachedTheGpu) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    std::vector<BitmapHandle> live;
    // Three bitmaps stay alive and are noted as cleared; each held a picture before, so reading
    // zeros later proves the clearing.
    for (int i = 0; i < 3; ++i) {
        live.push_back(b->register_bitmap(picture("picture.rgba", 61, 37)).value());
        b->note_stale_cleared(live.back());
    }
    b->note_stale_cleared(b->register_bitmap(picture("picture.rgba", 61, 37)).value());  // gone at once
    // With false the notes are kept, to be cleared again, and the count is 3: the bitmap dropped
    // above is not among them.
    b->settle_stale_cleared(false);
    EXPECT_EQ(b->stale_cleared_count(), 3u);
    for (auto& handle : live)
        EXPECT_EQ(read_back(*b, handle, PixelRegion::for_whole_size(61, 37))->pixels,
                  std::vector<std::uint8_t>(61u * 37 * 4, 0));
    // With true the frame has reached the GPU, so the notes can go.
    b->settle_stale_cleared(true);
    EXPECT_EQ(b->stale_cleared_count(), 0u);
}

TEST(GpuBackend, ReleasingUnusedMemoryLetsGoOfReadbackAndUploadBuffers) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto texture = b->create_empty_texture(20, 20).value();
    // One small readback leaves an idle buffer in the pool. Together with the upload buffer taken
    // and recycled below, there is something of both kinds to let go of.
    ASSERT_TRUE(read_back(*b, texture, PixelRegion::for_whole_size(20, 20)));
    b->active_frame().uploads.take(*b->descriptors(), 4096, pennon_webgpu::BufferVertex | pennon_webgpu::BufferCopyDst);
    b->active_frame().uploads.recycle();
    // Without these checks the test would pass even if there had been nothing to release.
    ASSERT_EQ(b->readback_pool()->idle(), 1u);
    ASSERT_GT(b->active_frame().uploads.free_count(), 0u);
    b->release_unused_memory();
    EXPECT_EQ(b->readback_pool()->idle(), 0u);
    EXPECT_EQ(b->active_frame().uploads.free_count(), 0u);
}

TEST(TexturePool, GlobalsMapTheTargetsCentreToTheOriginAndAreMadeOncePerSize) {
    const auto m = view_matrix(800, 600);
    // The matrix is stored column by column, so x uses entries 0, 4 and 12 and y uses 1, 5 and 13.
    // Across the target x runs from -1 to 1, while y runs from 1 down to -1, as pixel rows count
    // downwards.
    auto apply = [&](float x, float y) { return std::pair{m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13]}; };
    EXPECT_EQ(apply(400, 300), (std::pair{0.0f, 0.0f}));
    EXPECT_EQ(apply(0, 0), (std::pair{-1.0f, 1.0f}));
    EXPECT_EQ(apply(800, 600), (std::pair{1.0f, -1.0f}));
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    TexturePool pool({8, 0, 0, 0});
    const auto* first = pool.get_globals(*d, 800, 600).bind_group.get();
    // Comparing addresses shows that a repeated size gets the existing bind group and another size
    // gets one of its own.
    EXPECT_EQ(pool.get_globals(*d, 800, 600).bind_group.get(), first);
    EXPECT_NE(pool.get_globals(*d, 640, 480).bind_group.get(), first);
}

// One 16x16 and two 32x32 textures lie idle, 1024 + 2 * 4096 = 9216 bytes, and are trimmed to
// different caps. At a cap of 4096 the small one goes first as the longest unused, leaving 8192,
// then one big one. With an allowance of 1024, 8192 count against a cap of 8191, so dropping the
// small one is enough.
TEST(TexturePool, TrimsToItsCapTheLongestUnusedAndThenTheBiggestFirst) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto desc = [](std::uint32_t side) {
        return pennon_webgpu::TextureDescriptor{
            "pooled", {side, side, 1}, 1, 1, pennon_webgpu::TextureFormat::Rgba8Unorm, pennon_webgpu::TextureBinding};
    };
    const std::uint64_t small = 16 * 16 * 4, big = 32 * 32 * 4;
    struct Case {
        std::uint64_t allowance, cap, gone;
    } cases[] = {
        {0, 2 * big + small, 0},          // exactly at the cap
        {0, 2 * big + small - 1, small},  // one byte over: the longest unused goes
        {0, big, small + big},            // then, among those unused equally long, the biggest
        {small, 2 * big - 1, small},      // the allowance is not counted
        {0, 0, 2 * big + small},          // everything idle
    };
    for (const auto& c : cases) {
        TexturePool pool({60, UINT64_MAX, 0, 0});
        pool.give(pool.take(*d, desc(16)));
        // Ending the frame here makes the small texture one frame older than the big ones;
        // otherwise age could not decide between them.
        pool.end_frame(*d);
        // Both are taken before either is given back. If the first went back sooner, the second
        // take could return it, and the pool would hold one big texture in place of two.
        auto a = pool.take(*d, desc(32));
        auto e = pool.take(*d, desc(32));
        pool.give(std::move(a));
        pool.give(std::move(e));
        pool.end_frame(*d);
        // Also confirms that ending the frames let go of nothing, so what is released below is due
        // to the trim alone.
        ASSERT_EQ(pool.idle_bytes(), 2 * big + small);
        const std::uint64_t released = d->memory->released.load();
        EXPECT_EQ(pool.release_idle_to(c.allowance, c.cap), c.gone) << c.cap;
        // What the pool lets go of waits to be freed by the GPU.
        EXPECT_EQ(d->memory->released.load() - released, c.gone) << c.cap;
    }
}

// Work already submitted may still use a texture that is let go of, so its bytes count as waiting
// until that work is done.
TEST(TexturePool, TexturesLetGoOfCountAsFreedOnceTheWorkSubmittedBeforeIsDone) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    ActiveFrame frame(*d);
    TexturePool pool({0, 0, 0, 0});
    pool.give(pool.take(
        *d, {"pooled", {8, 8, 1}, 1, 1, pennon_webgpu::TextureFormat::Rgba8Unorm, pennon_webgpu::TextureBinding}));
    pool.end_frame(*d);  // idle past its frames: let go of
    EXPECT_EQ(pool.idle_count(), 0u);
    // An 8x8 texture of 4 bytes a texel, 256 bytes: out of the pool but not yet freed.
    EXPECT_EQ(d->memory->waiting_to_be_freed(), 8u * 8 * 4);
    // Submitting gives the wait below something to wait for; once it is done, the waiting bytes
    // must be back at 0.
    frame.submit_direct(*d);
    ASSERT_TRUE(waits::wait_on_gpu(*d, std::nullopt));
    EXPECT_EQ(d->memory->waiting_to_be_freed(), 0u);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(GpuBackend, CacheQueriesFollowTheDeviceAndQuality) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->cache_texture_limit(), b->descriptors()->limits.max_texture_dimension_2d);
    EXPECT_TRUE(b->shares_caches());
    EXPECT_TRUE(b->scrolls_caches());
    // A backend that was told no quality draws caches with one sample; High raises that to four.
    auto low = b->cache_drawing();
    ASSERT_TRUE(low);
    EXPECT_EQ(low->samples, 1u);
    b->set_quality(StageQuality::High);
    auto high = b->cache_drawing();
    EXPECT_EQ(high->quality, StageQuality::High);
    EXPECT_EQ(high->samples, 4u);
}

// During a live resize the target stays put or grows in steps, so that not every size on the way
// needs new textures. When it ends, the target takes the exact size.
TEST(GpuBackend, ViewportAndLiveResize) {
    auto b = make_backend(1000, 700);
    ASSERT_TRUE(b);
    // Sides of 0 become 1, as a target needs at least one pixel; the scale is kept.
    b->set_viewport_dimensions({0, 0, 2.0});
    EXPECT_EQ(b->viewport_dimensions(), (ViewportSize{1, 1, 2.0}));
    EXPECT_EQ(b->target().width(), 1u);
    b->set_viewport_dimensions({1000, 700, 1.0});
    b->set_resizing(true);
    b->set_resizing(true);  // the same value does nothing
    b->set_viewport_dimensions({900, 600, 1.0});
    EXPECT_EQ(std::pair(b->target().width(), b->target().height()), std::pair(1000u, 700u));  // shrinking keeps it
    // Just the width has outgrown the target, but both sides are stepped up: 1010 to 1024 and 700
    // to 768.
    b->set_viewport_dimensions({1010, 700, 1.0});
    EXPECT_EQ(std::pair(b->target().width(), b->target().height()), std::pair(1024u, 768u));
    // The surface key follows the target's size, not the 1010x700 of the viewport.
    EXPECT_EQ(std::pair(b->surface_key().width, b->surface_key().height), std::pair(1024u, 768u));
    b->set_resizing(false);
    EXPECT_EQ(std::pair(b->target().width(), b->target().height()), std::pair(1010u, 700u));
    auto before = b->texture_changes();
    // Another quality makes what has been drawn so far useless: the next drawing is a whole one,
    // both low invalidation bits are set and the change counter moves once.
    b->set_quality(StageQuality::High);
    EXPECT_TRUE(b->draw_whole());
    EXPECT_EQ(b->invalidations() & 0x3, 0x3);
    EXPECT_EQ(b->surface_key().quality, StageQuality::High);
    EXPECT_EQ(b->texture_changes(), before + 1);
}

}  // namespace
}  // namespace pennon_render_gpu::gpu_backend_test
