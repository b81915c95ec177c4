/*
 * Checks that filters run on many small pictures packed into one page give the same pixels as
 * filtering each picture alone. The first AtlasChains tests cover the parts: turning a filter list
 * into a chain, the size rules, how far a blur step reaches, and packing. The later tests then
 * crop and upload pictures, filter them one by one for the expected bytes, build chains and record
 * them together into one encoder. The expected bytes have to be read first, because an atlas run
 * can write its results into those same textures. Pixel comparisons allow a channel difference of
 * 1.
 */
#include "render/gpu/filters/atlas.hpp"
#include "render/gpu/frame_buffers.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/tests/filter_support.hpp"
#include "render/gpu/texture_pool.hpp"

#include <cmath>

namespace pennon_render_gpu::filter_atlas_test {
namespace {
// Its own namespace: the file shares a unity batch with the other filter tests.
namespace atlas_tests {

using namespace pennon_render;
namespace wgpu = pennon_webgpu;
namespace t = swf::types;
using filters::atlas::Cache;

// Rounds to the nearest 16.16 step instead of truncating: 0.6 * 65536 = 39321.6 is stored as
// 39322.
swf::Fixed16 atlas_px(double v) { return swf::Fixed16::from_bits(static_cast<std::int32_t>(std::lround(v * 65536))); }

// The pass count sits above the lowest three bits of the flags byte, so 2 passes are stored as 16.
// The cast to eight bits leaves room for 31 passes at most.
Filter atlas_blur(double x, double y, int passes) {
    t::BlurFilter b;
    b.blur_x = atlas_px(x);
    b.blur_y = atlas_px(y);
    b.flags.bits = static_cast<std::uint8_t>(passes << 3);
    return Filter{b};
}
Filter atlas_glow(swf::Color c, double size, int passes, double strength, int flags) {
    t::GlowFilter g;
    g.color = c;
    g.blur_x = g.blur_y = atlas_px(size);
    g.strength = swf::Fixed8::from_bits(static_cast<std::int16_t>(strength * 256));
    g.flags.bits = static_cast<std::uint8_t>(flags | passes);
    return Filter{g};
}
// The 1 or-ed into the flags fixes the shadow at a single pass, so flags must hold option bits
// only. The angle is in radians.
Filter atlas_shadow(double distance, double angle, double size, int flags) {
    t::DropShadowFilter s;
    s.color = {10, 0, 60, 220};
    s.blur_x = s.blur_y = atlas_px(size);
    s.angle = atlas_px(angle);
    s.distance = atlas_px(distance);
    s.strength = swf::Fixed8::one();
    s.flags.bits = static_cast<std::uint8_t>(flags | 1);
    return Filter{s};
}
// Four rows of five values, one row per output channel, with the fifth value added on the 0 to 255
// scale. A positive alpha_offset gives even clear pixels some alpha, so the empty border of a
// cache changes too and later steps have more than the shape to work on.
Filter atlas_matrix(float alpha_offset) {
    t::ColorMatrixFilter m;
    const float values[20] = {0.2f, 0.7f, 0.1f, 0, 5,  0.6f, 0.3f, 0.1f, 0, 0,
                              0,    0.2f, 0.9f, 0, 20, 0,    0,    0,    1, alpha_offset};
    std::copy(std::begin(values), std::end(values), m.matrix);
    return Filter{m};
}
Filter atlas_bevel() { return Filter{t::BevelFilter{}}; }

// The second argument decides how much a chain may hold: with false, a lone drop shadow is
// accepted, but a pair of blurs or a lone colour matrix is not. An empty list gives no chain, and
// one bevel rejects its whole list, not just its own entry.
TEST(AtlasChains, FilterListsBecomeChainsOnlyOfWhatAtlasesRun) {
    const std::vector<Filter> two_blurs = {atlas_blur(4, 4, 1), atlas_blur(2, 2, 1)};
    const std::vector<Filter> mixed = {atlas_blur(4, 4, 1), atlas_glow({255, 0, 0, 255}, 4, 1, 1, 0), atlas_matrix(0),
                                       atlas_shadow(4, 0, 2, 0)};
    const std::vector<Filter> with_bevel = {atlas_blur(4, 4, 1), atlas_bevel()};
    const std::vector<Filter> one_matrix = {atlas_matrix(0)};
    const std::vector<Filter> one_shadow = {atlas_shadow(4, 0, 3, 0)};
    EXPECT_FALSE(AtlasFilter::chain({}, true));
    EXPECT_FALSE(AtlasFilter::chain(two_blurs, false));
    EXPECT_FALSE(AtlasFilter::chain(one_matrix, false));
    EXPECT_FALSE(AtlasFilter::chain(with_bevel, true));
    EXPECT_EQ(AtlasFilter::chain(two_blurs, true)->size(), 2u);
    const auto chain = AtlasFilter::chain(mixed, true);
    // Both halves are needed before indexing, since step 2 exists only in a chain that was made
    // and is long enough. It is the third list entry, so finding the matrix there shows that order
    // is kept.
    ASSERT_TRUE(chain && chain->size() == 4);
    EXPECT_TRUE(std::holds_alternative<AtlasColorMatrix>((*chain)[2].step));
    // A drop shadow of distance 4 at angle 0 reads its blur 4 pixels to the left.
    const auto s = AtlasFilter::chain(one_shadow, false);
    ASSERT_TRUE(s);
    const auto& g = std::get<AtlasGlow>((*s)[0].step);
    EXPECT_FLOAT_EQ(g.offset_x, -4);
    EXPECT_NEAR(g.offset_y, 0, 1e-6);
    // One pass over both axes makes two steps, one along rows and one along columns. An axis of
    // size 1 would add none.
    EXPECT_EQ(blur::steps(*(*s)[0].blur()).size(), 2u);
}

TEST(AtlasChains, CachesUseChainsOnlyWithinTheSizeRules) {
    auto d = testing::filter_descriptors(false);
    ASSERT_TRUE(d);
    const auto& f = filters_of(*d);
    using filters::atlas::chain_for_cache;
    const auto rgba = wgpu::TextureFormat::Rgba8Unorm;
    const std::vector<Filter> one = {atlas_blur(6, 6, 2)};
    const std::vector<Filter> two = {atlas_blur(6, 6, 2), atlas_glow({255, 0, 0, 255}, 4, 1, 1, 0)};
    const std::vector<Filter> big_blur = {atlas_blur(40, 40, 2)};
    const std::vector<Filter> one_matrix = {atlas_matrix(0)};
    // One filter may fill a 1000 by 600 cache, while two are turned down at that size and taken at
    // 256 by 200. A lone matrix is turned down at 300 by 200. The other texture format and the
    // last argument of 4 are each refused at 100 by 100, so size is not the reason there.
    EXPECT_TRUE(chain_for_cache(f, one, 1000, 600, rgba, 1));
    EXPECT_FALSE(chain_for_cache(f, two, 1000, 600, rgba, 1));
    EXPECT_TRUE(chain_for_cache(f, two, 256, 200, rgba, 1));
    EXPECT_FALSE(chain_for_cache(f, one_matrix, 300, 200, rgba, 1));
    EXPECT_FALSE(chain_for_cache(f, one, 100, 100, wgpu::TextureFormat::Bgra8Unorm, 1));
    EXPECT_FALSE(chain_for_cache(f, one, 100, 100, rgba, 4));
    // A blur that would be made smaller stays out of atlases past the full-size limit only.
    EXPECT_TRUE(chain_for_cache(f, big_blur, 512, 300, rgba, 1));
    // One pixel wider than the accepted case is enough to change the answer: 512 is the full-size
    // limit of a filter set with computed blurs.
    EXPECT_FALSE(chain_for_cache(f, big_blur, 513, 300, rgba, 1));
}

TEST(AtlasChains, StepRegionsGrowAlongTheirAxisWithinTheCache) {
    using filters::atlas::grow_for_step;
    // The region is widened by 2 on each side, then cut to the 40 by 30 cache. x runs from 10 - 2
    // = 8 to 20 + 2 = 22; y would run from -1 to 31 and is cut to 0 and 30.
    const PixelRegion start = filters::atlas::first_reach({10, 1, 20, 29}, 40, 30);
    EXPECT_EQ(start, (PixelRegion{8, 0, 22, 30}));
    // Size 9 along x adds 5 on both sides: 8 - 5 = 3 and 22 + 5 = 27. Along y the region already
    // spans the full height, so nothing changes. Size 40 passes both edges and is cut to 0 and 40,
    // and size 2 still adds 2.
    const struct {
        BlurStep step;
        PixelRegion out;
    } cases[] = {
        {{true, 9}, {3, 0, 27, 30}},  // m = 4 + 1
        {{false, 9}, {8, 0, 22, 30}},
        {{true, 40}, {0, 0, 40, 30}},
        {{true, 2}, {6, 0, 24, 30}},
    };
    for (const auto& c : cases) EXPECT_EQ(grow_for_step(start, c.step, 40, 30), c.out);
}

TEST(AtlasChains, PagesPackShelvesInPowersOfTwo) {
    using filters::atlas::pack;
    const std::pair<std::uint32_t, std::uint32_t> one[] = {{300, 200}};
    auto p = pack(one, 1024);
    // Each side of the page is rounded up on its own, 300 to 512 and 200 to 256, and not to the
    // 1024 allowed.
    EXPECT_EQ(p.width, 512u);
    EXPECT_EQ(p.height, 256u);
    // Shelves fill from left to right, then downwards: two squares use up the width of 1024, so
    // the third starts a shelf at y = 512. When room runs out, pack returns fewer places than it
    // was given sizes, so a caller has to compare the two counts.
    const std::pair<std::uint32_t, std::uint32_t> five[] = {{512, 512}, {512, 512}, {512, 512}, {512, 512}, {512, 512}};
    p = pack(five, 1024);
    ASSERT_EQ(p.places.size(), 4u);  // the fifth waits for the next page
    EXPECT_EQ(p.places[1], (PixelRegion{512, 0, 1024, 512}));
    EXPECT_EQ(p.places[2], (PixelRegion{0, 512, 512, 1024}));
    EXPECT_EQ(p.width, 1024u);
    EXPECT_EQ(p.height, 1024u);
    EXPECT_EQ(pack(five, 2048).places.size(), 5u);
}

// Crops of the filter picture as caches of their own, drawn with transparent edges.
struct CacheSet {
    std::vector<testing::Picture> pictures;
    std::vector<wgpu::Texture> textures;
};

// Copies all but the outermost ring of pixels, which stays zero from the allocation. The source is
// not bounds-checked, so x + w and y + h must lie within the picture; the widest crop here ends at
// 36 + 141 = 177 of 200.
testing::Picture atlas_crop(const testing::Picture& p, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                            std::uint32_t h) {
    testing::Picture out{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 0)};
    for (std::uint32_t r = 0; r < h; ++r)
        for (std::uint32_t c = 0; c < w; ++c)
            if (r > 0 && c > 0 && r + 1 < h && c + 1 < w)
                for (int k = 0; k < 4; ++k)
                    out.pixels[(std::size_t{r} * w + c) * 4 + k] =
                        p.pixels[((std::size_t{y} + r) * p.width + x + c) * 4 + k];
    return out;
}

// Each filter of the list applied in turn, each step's output the next one's source.
std::vector<std::uint8_t> atlas_one_by_one(Descriptors& d, TexturePool& pool, UploadBuffers& uploads,
                                           const wgpu::Texture& texture, const std::vector<Filter>& list) {
    auto& f = filters_of(d);
    auto encoder = d.device.create_command_encoder();
    const auto size = wgpu::texture_descriptor(texture).size;
    // Owns the newest target until its texture has been read back; moving the next one in lets the
    // one before go. With an empty list the input texture itself is read.
    std::unique_ptr<FilterTarget> last;
    wgpu::Texture source = texture;
    for (const auto& filter : list) {
        auto out = f.apply(d, encoder, pool, uploads,
                           {source, {0, 0}, {size.width, size.height}, {size.width, size.height}}, filter);
        source = out->texture();
        last = std::move(out);
    }
    return testing::read_texture(d, std::move(encoder), source);
}

// The lists mix edge cases with ordinary ones: a blur of size 1 that has no steps, a glow of no
// passes, offsets pointing in different directions, and chains of one to four steps that end at
// different stages of the same page.
std::vector<std::vector<Filter>> atlas_chain_lists() {
    return {
        {atlas_blur(4, 4, 1)},
        {atlas_glow({255, 30, 200, 230}, 5, 2, 1.5, 0)},
        {atlas_shadow(3, 0.6, 4, 0x20), atlas_matrix(0)},
        {atlas_matrix(40), atlas_blur(3, 5, 2)},
        {atlas_blur(1, 1, 2)},
        {atlas_glow({0, 255, 0, 255}, 4, 0, 1, 0)},
        {atlas_blur(2, 2, 1), atlas_glow({0, 0, 255, 200}, 6, 1, 2, 0x80), atlas_matrix(0)},
        {atlas_blur(6, 2, 1), atlas_shadow(5, 2.0, 3, 0x40), atlas_matrix(10),
         atlas_glow({250, 250, 0, 255}, 3, 2, 1, 0x20)},
        {atlas_glow({250, 100, 0, 255}, 7, 1, 1.2, 0x80 | 0x20), atlas_blur(3, 3, 1)},
        {atlas_shadow(2, 3.9, 2, 0)},
        {atlas_matrix(0), atlas_matrix(-20), atlas_blur(5, 5, 1)},
        {atlas_blur(8, 8, 2), atlas_blur(2, 2, 1), atlas_blur(3, 1, 1), atlas_blur(1, 3, 1)},
    };
}

TEST(AtlasChains, APageOfManyCachesMatchesTheirFiltersOneByOne) {
    auto d = testing::filter_descriptors(false);
    ASSERT_TRUE(d);
    auto& f = filters_of(*d);
    // apply_chains takes the compute blur by reference, so a set that draws its blurs cannot go on
    // from here.
    ASSERT_TRUE(f.blur.compute);
    const auto shape = testing::filter_picture("filter_shape.rgba", 200, 160);
    TexturePool pool({});
    UploadBuffers uploads;
    const auto lists = atlas_chain_lists();
    std::vector<Cache> caches;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
    std::vector<std::vector<std::uint8_t>> expect;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        // Four widths and three heights over twelve lists give each pairing once, from 90 by 70 to
        // 141 by 96, so a mix-up of two places shows up as wrong pixels or a wrong size.
        const std::uint32_t w = 90 + static_cast<std::uint32_t>(i % 4) * 17,
                            h = 70 + static_cast<std::uint32_t>(i % 3) * 13;
        const auto picture = atlas_crop(shape, 60 - static_cast<std::uint32_t>(i % 4) * 8,
                                        40 - static_cast<std::uint32_t>(i % 3) * 6, w, h);
        auto texture = testing::texture_of(*d, picture);
        // Read back now, while the texture still holds the unfiltered crop; the second atlas run
        // below overwrites it.
        expect.push_back(atlas_one_by_one(*d, pool, uploads, texture, lists[i]));
        auto chain = AtlasFilter::chain(lists[i], true);
        ASSERT_TRUE(chain) << i;
        // The region leaves out the one-pixel ring that atlas_crop keeps clear, so it bounds the
        // pixels that can hold colour.
        caches.push_back({*chain, texture, PixelRegion{1, 1, w - 1, h - 1}});
        sizes.emplace_back(w, h);
    }
    const auto packing = filters::atlas::pack(sizes, 1024);
    // All caches must fit on one page, as places are matched to caches by index.
    ASSERT_EQ(packing.places.size(), caches.size());
    auto encoder = d->device.create_command_encoder();
    d->device.push_error_scope(wgpu::ErrorFilter::Validation);
    // With no target 0 handed in and the last argument true, the results stay on the page targets,
    // and results[i] names the target that holds cache i.
    auto kept = FilterAtlas::apply_chains(*d, *f.blur.compute, encoder, pool, uploads, caches, packing.places,
                                          packing.width, packing.height, nullptr, true);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->results.size(), caches.size());
    // The results are read where they are kept, then (after a second run) from the caches' own textures.
    std::vector<wgpu::Texture> pages = {kept->targets[0]->texture(), kept->targets[1]->texture(),
                                        kept->targets[2]->texture()};
    d->queue.submit({encoder.finish()});
    for (std::size_t i = 0; i < caches.size(); ++i) {
        const auto got =
            testing::read_texture(*d, d->device.create_command_encoder(), pages[kept->results[i]], packing.places[i]);
        // Sizes that differ count as 256, so a failed readback, which gives no bytes, cannot pass
        // as a match.
        const auto diff = testing::largest_difference(got, expect[i]);
        EXPECT_LE(diff.largest, 1) << "cache " << i << " at " << diff.at % sizes[i].first << ","
                                   << diff.at / sizes[i].first;
    }
    // Lets go of the first run's targets. That run left the caches' own textures as they were, so
    // the second run starts from the same input; otherwise the filters would be applied twice.
    kept.reset();
    auto again = d->device.create_command_encoder();
    // The counter is shared by the whole process, so only its growth is checked: twelve caches
    // give 24 copies. It grows while commands are recorded, before the submit.
    const auto copies = perf::CACHE_COPIES.load();
    FilterAtlas::apply_chains(*d, *f.blur.compute, again, pool, uploads, caches, packing.places, packing.width,
                              packing.height, nullptr, false);
    EXPECT_EQ(perf::CACHE_COPIES.load() - copies, 2 * caches.size());  // in and out
    d->queue.submit({again.finish()});
    for (std::size_t i = 0; i < caches.size(); ++i) {
        const auto got = testing::read_texture(*d, d->device.create_command_encoder(), caches[i].texture);
        EXPECT_LE(testing::largest_difference(got, expect[i]).largest, 1) << "cache " << i;
    }
    auto error = d->device.pop_error_scope();
    ASSERT_TRUE(error);
    // The streamed message is evaluated only when the check fails, which is when the error exists
    // to be dereferenced.
    EXPECT_FALSE(error->has_value()) << (*error)->message;
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(AtlasChains, ResultsLandInTheTargetsOfTheirLastStage) {
    auto d = testing::filter_descriptors(false);
    ASSERT_TRUE(d);
    auto& f = filters_of(*d);
    const auto shape = testing::filter_picture("filter_shape.rgba", 200, 160);
    TexturePool pool({});
    UploadBuffers uploads;
    const std::vector<std::vector<Filter>> lists = {
        {atlas_blur(3, 3, 1), atlas_matrix(0), atlas_glow({255, 0, 0, 255}, 3, 1, 1, 0)},
        {atlas_blur(4, 4, 1)},
        {atlas_matrix(0), atlas_blur(2, 2, 1)}};
    std::vector<Cache> caches;
    std::vector<PixelRegion> places;
    std::vector<std::vector<std::uint8_t>> expect;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        auto texture = testing::texture_of(*d, atlas_crop(shape, 50, 40, 100, 80));
        expect.push_back(atlas_one_by_one(*d, pool, uploads, texture, lists[i]));
        caches.push_back({*AtlasFilter::chain(lists[i], true), texture, {0, 0, 100, 80}});
        // Places are set by hand, side by side and 100 apart, so the three caches use 300 by 80 of
        // the 512 by 128 page.
        places.push_back({static_cast<std::uint32_t>(i) * 100, 0, static_cast<std::uint32_t>(i) * 100 + 100, 80});
    }
    // The page's own target 0 holds the unfiltered caches, drawn there by their atlas.
    auto page = pool.take(
        *d,
        {"page", {512, 128, 1}, 1, 1, wgpu::TextureFormat::Rgba8Unorm, FilterTarget::kUsage | wgpu::TextureStorage});
    auto target0 = std::make_unique<FilterTarget>(*d, pool, page, true);
    auto encoder = d->device.create_command_encoder();
    // Recorded into the same encoder ahead of the chains, so the page already holds the unfiltered
    // pixels when the first step reads it.
    for (std::size_t i = 0; i < caches.size(); ++i)
        encoder.copy_texture_to_texture({caches[i].texture, 0, {}}, {target0->texture(), 0, {places[i].x_min, 0, 0}},
                                        {100, 80, 1});
    auto kept = FilterAtlas::apply_chains(*d, *f.blur.compute, encoder, pool, uploads, caches, places, 512, 128,
                                          std::move(target0), true);
    ASSERT_TRUE(kept);
    // The target depends on the chain's length: here three filters end in target 0, one in target
    // 2 and two in target 1.
    EXPECT_EQ(kept->results, (std::vector<std::uint8_t>{0, 2, 1}));
    d->queue.submit({encoder.finish()});
    for (std::size_t i = 0; i < caches.size(); ++i) {
        const auto got = testing::read_texture(*d, d->device.create_command_encoder(),
                                               kept->targets[kept->results[i]]->texture(), places[i]);
        EXPECT_LE(testing::largest_difference(got, expect[i]).largest, 1) << i;
    }
}

// Returns void because the ASSERT macros leave the enclosing function with a plain return. With
// drawn set, the lists keep to one filter each, the kind of chain that can be made without
// computed blurs.
void filter_atlas_matches(bool drawn) {
    auto d = testing::filter_descriptors(drawn);
    ASSERT_TRUE(d);
    const auto shape = testing::filter_picture("filter_shape.rgba", 200, 160);
    TexturePool pool({});
    UploadBuffers uploads;
    std::vector<std::vector<Filter>> lists = {{atlas_blur(4, 4, 2)},
                                              {atlas_glow({255, 30, 200, 230}, 5, 2, 1.5, 0)},
                                              {atlas_shadow(3, 0.6, 4, 0x20)},
                                              {atlas_shadow(4, 0, 3, 0x80)},
                                              {atlas_blur(9, 1, 3)},
                                              {atlas_glow({0, 255, 0, 255}, 4, 0, 1, 0)},
                                              {atlas_blur(1, 1, 1)}};
    if (!drawn) lists.push_back({atlas_blur(3, 3, 1), atlas_matrix(20), atlas_glow({0, 0, 255, 255}, 2, 1, 1, 0)});
    FilterAtlas atlas;
    std::vector<std::vector<std::uint8_t>> expect;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const std::uint32_t h = 60 + static_cast<std::uint32_t>(i % 3) * 10;
        auto texture = testing::texture_of(*d, atlas_crop(shape, 55, 45, 96, h));
        expect.push_back(atlas_one_by_one(*d, pool, uploads, texture, lists[i]));
        auto chain = AtlasFilter::chain(lists[i], !drawn);
        ASSERT_TRUE(chain) << i;
        atlas.caches.push_back({*chain, texture, {0, 0, 96, h}});
    }
    // The texture handles are copied out first, since apply empties the queue and the results are
    // read from these textures.
    std::vector<wgpu::Texture> textures;
    for (const auto& c : atlas.caches) textures.push_back(c.texture);
    EXPECT_TRUE(atlas.holds(textures[2]));
    auto encoder = d->device.create_command_encoder();
    d->device.push_error_scope(wgpu::ErrorFilter::Validation);
    atlas.apply(*d, encoder, pool, uploads);
    EXPECT_TRUE(atlas.caches.empty());
    d->queue.submit({encoder.finish()});
    for (std::size_t i = 0; i < textures.size(); ++i) {
        const auto got = testing::read_texture(*d, d->device.create_command_encoder(), textures[i]);
        EXPECT_LE(testing::largest_difference(got, expect[i]).largest, 1) << "cache " << i;
    }
    auto error = d->device.pop_error_scope();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->has_value()) << (*error)->message;
    // This encoder is never submitted; the call only has to cope with an empty queue after the
    // earlier run.
    auto empty = d->device.create_command_encoder();
    atlas.apply(*d, empty, pool, uploads);  // nothing queued: nothing done
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(FilterAtlas, CachesMatchTheirFiltersOneByOneWithComputedBlurs) { filter_atlas_matches(false); }
TEST(FilterAtlas, CachesMatchTheirFiltersOneByOneWithDrawnBlurs) { filter_atlas_matches(true); }

}  // namespace atlas_tests
}  // namespace
}  // namespace pennon_render_gpu::filter_atlas_test
