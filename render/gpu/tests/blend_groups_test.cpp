// Blend groups and alpha masks, on the GPU and on the CPU renderer from the
// same command lists: every builtin mode over an opaque picture and into a
// transparent one, nested, around and inside stencil masks.
#include "bench/common/scene_swf.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/frame/blend_ways.hpp"
#include "render/gpu/frame/shader_blend.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/reports.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"
#include "render/gpu/texture_pool.hpp"
#include "render/software/backend/software_backend.hpp"

#include <cstdio>
#include <functional>

namespace pennon_render_gpu::blend_groups_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace scene = bench_scene::swf_shapes;
namespace bs = bench_scene;

// Draws the same command lists with the GPU and the CPU renderer and compares the bytes read back,
// allowing a few levels for rounding. Builder functions make a list afresh for each draw, because
// drawing consumes it. Tests that cover several ways of blending switch between them with
// set_draw_caution on the Descriptors they share with the backend, and must do so before the draw.
// Other tests watch counters of snapshots, passes, resolves or chunk buffers, and draw once
// beforehand so that first-time work is not counted. The tests end by requiring that the instance
// logged no validation messages.
constexpr std::uint32_t W = 64, H = 48;

// The descriptors also go out through `d`, so a test can change cautions and read messages on the
// very object the backend uses. The result is null when no device opens or creation fails.
std::unique_ptr<Backend> make_backend(std::shared_ptr<Descriptors>& d) {
    d = testing::open_descriptors();
    if (!d) return nullptr;
    auto made =
        Backend::create(d, PictureTarget(W, H, pennon_webgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    return made ? std::move(*made) : nullptr;
}

// A target or sync handle that could not be made gives an empty vector without a test failure, so
// callers have to check the size before indexing or comparing.
std::vector<std::uint8_t> draw(RenderBackend& backend, CommandList commands,
                               StageQuality quality = StageQuality::High) {
    auto target = backend.create_empty_texture(W, H);
    if (!target) return {};
    auto sync = backend.render_offscreen(*target, std::move(commands), quality, {0, 0, W, H});
    std::vector<std::uint8_t> out;
    if (!sync) return out;
    auto done =
        backend.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
            // Rows are cut to W * 4 = 256 bytes, whatever stride the backend hands over, so that
            // pixel (x, y) sits at (y * W + x) * 4 in the result.
            for (std::uint32_t y = 0; y < H; ++y)
                out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + W * 4);
        });
    EXPECT_TRUE(done.has_value());
    return out;
}

// Places the unit square that draw_rect fills. The scale is in pixels but the offset is in twips:
// box(6, 6, 30, 24) scales by 30 and 24 and moves by 120 twips each way.
Matrix box(double x, double y, double w, double h) {
    Matrix m;
    m.a = static_cast<float>(w);
    m.d = static_cast<float>(h);
    m.tx = swf::Twips{scene::tw(x)};
    m.ty = swf::Twips{scene::tw(y)};
    return m;
}

// The order is x min, x max, y min, y max, not two corner points. For 64 x 48 pixels that is 0,
// 1280, 0, 960 twips.
swf::Rectangle<swf::Twips> whole() {
    return {swf::Twips{0}, swf::Twips{scene::tw(W)}, swf::Twips{0}, swf::Twips{scene::tw(H)}};
}

// The null second member means that no shader is attached; the shader test fills it to take the
// other path.
RenderBlendMode builtin(BlendMode mode) { return RenderBlendMode{mode, nullptr}; }

// Two overlapping translucent rectangles and an opaque one: a group whose
// layer differs from its contents drawn in place.
CommandList group_contents() {
    // The first two rectangles overlap at x 20 to 36, y 14 to 30. Composed in a layer, the alpha
    // there is 140 + 160 * 115 / 255, about 212, and it is blended once; drawn in place, the mode
    // would act twice on those pixels.
    CommandList l;
    l.draw_rect({220, 40, 30, 160}, box(6, 6, 30, 24));
    l.draw_rect({30, 90, 230, 140}, box(20, 14, 34, 26));
    l.draw_rect({250, 230, 20, 255}, box(44, 4, 14, 10));
    return l;
}

// A backdrop of opaque bands of different colours.
void backdrop(CommandList& l) {
    // Later rectangles cover earlier ones: grey ends up top left, blue top right and dark red
    // along the bottom half. Each has alpha 255, so the whole target is opaque for the blends that
    // follow.
    l.draw_rect({40, 60, 200, 255}, box(0, 0, W, H));
    l.draw_rect({200, 200, 200, 255}, box(0, 0, W / 2, H));
    l.draw_rect({90, 10, 10, 255}, box(0, H / 2, W, H / 2));
}

// Draws apart from one another: blended straight onto the target.
CommandList apart_contents() {
    // No two of these share a pixel: they span x 4 to 20, 30 to 46 and 50 to 60. Blending them one
    // by one therefore equals blending them as a layer.
    CommandList l;
    l.draw_rect({220, 40, 30, 160}, box(4, 4, 16, 12));
    l.draw_rect({30, 90, 230, 140}, box(30, 20, 16, 12));
    l.draw_rect({250, 230, 20, 255}, box(50, 36, 10, 8));
    return l;
}

// Small blends of overlapping draws, each laid over from a slot of one layer atlas page.
CommandList atlas_slots(bool opaque) {
    // The fifth slot is Multiply only when there is a backdrop; into a transparent target it is a
    // second Add.
    const BlendMode modes[] = {BlendMode::Add, BlendMode::Screen, BlendMode::Subtract, BlendMode::Layer,
                               opaque ? BlendMode::Multiply : BlendMode::Add};
    CommandList l;
    if (opaque) backdrop(l);
    for (int i = 0; i < 5; ++i) {
        // Gives corners (4, 4), (15, 16), (26, 28), (37, 4) and (48, 16). The 12 x 11 areas of
        // neighbours share a column of pixels but no rows, so no blend touches another's result.
        const int x = 4 + i * 11, y = 4 + (i % 3) * 12;
        CommandList inner;
        inner.draw_rect({static_cast<std::uint8_t>(60 + i * 40), 120, 200, 170}, box(x, y, 10, 9));
        inner.draw_rect({200, static_cast<std::uint8_t>(30 + i * 30), 40, 200}, box(x + 4, y + 3, 8, 8));
        // The bounds are just the union of the two rectangles: 4 + 8 = 12 pixels wide and 3 + 8 =
        // 11 high. Drawing outside them would fall outside the area the blend declares.
        l.blend(std::move(inner), builtin(modes[i]),
                {swf::Twips{scene::tw(x)}, swf::Twips{scene::tw(x + 12)}, swf::Twips{scene::tw(y)},
                 swf::Twips{scene::tw(y + 11)}});
    }
    return l;
}

struct Case {
    const char* name;
    // A function rather than a list, because it is called once for each renderer and again for
    // each way of blending.
    std::function<CommandList()> commands;
    int largest;  // largest difference allowed in any channel
};

CommandList over(BlendMode mode, bool opaque) {
    CommandList l;
    // Without the backdrop, the blend meets the empty texture that draw() has just created.
    if (opaque) backdrop(l);
    l.blend(group_contents(), builtin(mode), whole());
    return l;
}

// Same as over(), but with contents that do not overlap, which lets a renderer skip the layer.
CommandList apart(BlendMode mode, bool opaque) {
    CommandList l;
    if (opaque) backdrop(l);
    l.blend(apart_contents(), builtin(mode), whole());
    return l;
}

// A parent group holding a backdrop of its own and a child that cuts it.
CommandList alpha_inside(BlendMode child, BlendMode parent) {
    CommandList inner;
    // The child meets this opaque rectangle, x 4 to 52, in the parent's own layer. Its contents
    // reach x = 58, so part of the child also falls where the parent is still empty.
    inner.draw_rect({240, 120, 20, 255}, box(4, 4, 48, 36));
    inner.blend(group_contents(), builtin(child), whole());
    CommandList l;
    backdrop(l);
    l.blend(std::move(inner), builtin(parent), whole());
    return l;
}

// A blend inside a stencil mask, with a draw after it inside the mask too.
CommandList in_mask(BlendMode mode) {
    CommandList l;
    backdrop(l);
    // Masks in these lists keep one order: push_mask, the mask's shape, activate_mask, the masked
    // draws, deactivate_mask, the same shape again, pop_mask. The two shape draws use the same box
    // and must be changed together.
    l.push_mask();
    l.draw_rect({0, 0, 0, 255}, box(8, 4, 40, 30));
    l.activate_mask();
    l.blend(group_contents(), builtin(mode), whole());
    // Spans x 30 to 50 and y 20 to 40, while the mask ends at x = 48 and y = 34, so this draw must
    // be clipped on two sides after the blend has finished.
    l.draw_rect({30, 30, 200, 120}, box(30, 20, 20, 20));
    l.deactivate_mask();
    l.draw_rect({0, 0, 0, 255}, box(8, 4, 40, 30));
    l.pop_mask();
    // Comes after pop_mask and covers the whole target, so a mask that stayed in force would show
    // as missing pixels. It also blends over the first blend's rounded result.
    l.blend(group_contents(), builtin(BlendMode::Overlay), whole());
    return l;
}

// Each row gives the printed name, the maker of the list and the tolerance. The usual tolerance is
// 2 levels of 255; rows that allow 3 stack more 8-bit roundings.
const Case kCases[] = {
    {"Normal over opaque", [] { return over(BlendMode::Normal, true); }, 2},
    {"Layer over opaque", [] { return over(BlendMode::Layer, true); }, 2},
    {"Add over opaque", [] { return over(BlendMode::Add, true); }, 2},
    {"Subtract over opaque", [] { return over(BlendMode::Subtract, true); }, 2},
    {"Screen over opaque", [] { return over(BlendMode::Screen, true); }, 2},
    {"Multiply over opaque", [] { return over(BlendMode::Multiply, true); }, 2},
    {"Layer into transparent", [] { return over(BlendMode::Layer, false); }, 2},
    {"Subtract into transparent", [] { return over(BlendMode::Subtract, false); }, 2},
    {"Screen into transparent", [] { return over(BlendMode::Screen, false); }, 2},
    {"Lighten over opaque", [] { return over(BlendMode::Lighten, true); }, 2},
    {"Darken over opaque", [] { return over(BlendMode::Darken, true); }, 2},
    {"Difference over opaque", [] { return over(BlendMode::Difference, true); }, 2},
    {"Invert over opaque", [] { return over(BlendMode::Invert, true); }, 2},
    {"Alpha over opaque", [] { return over(BlendMode::Alpha, true); }, 2},
    {"Erase over opaque", [] { return over(BlendMode::Erase, true); }, 2},
    {"Overlay over opaque", [] { return over(BlendMode::Overlay, true); }, 2},
    {"HardLight over opaque", [] { return over(BlendMode::HardLight, true); }, 2},
    {"Lighten into transparent", [] { return over(BlendMode::Lighten, false); }, 2},
    {"Difference into transparent", [] { return over(BlendMode::Difference, false); }, 2},
    {"Overlay into transparent", [] { return over(BlendMode::Overlay, false); }, 2},
    {"HardLight into transparent", [] { return over(BlendMode::HardLight, false); }, 2},
    {"Normal into transparent", [] { return over(BlendMode::Normal, false); }, 2},
    {"Add into transparent", [] { return over(BlendMode::Add, false); }, 2},
    {"Multiply into transparent", [] { return over(BlendMode::Multiply, false); }, 2},
    {"Darken into transparent", [] { return over(BlendMode::Darken, false); }, 2},
    {"Invert into transparent", [] { return over(BlendMode::Invert, false); }, 2},
    {"Alpha into transparent", [] { return over(BlendMode::Alpha, false); }, 2},
    {"Erase into transparent", [] { return over(BlendMode::Erase, false); }, 2},
    {"Add of draws apart over opaque", [] { return apart(BlendMode::Add, true); }, 2},
    {"Subtract of draws apart over opaque", [] { return apart(BlendMode::Subtract, true); }, 2},
    {"Screen of draws apart into transparent", [] { return apart(BlendMode::Screen, false); }, 2},
    {"Multiply of draws apart over opaque", [] { return apart(BlendMode::Multiply, true); }, 2},
    {"Layer of draws apart into transparent", [] { return apart(BlendMode::Layer, false); }, 2},
    // The 8.8 colours of the recording round down in the backdrop and in both draws of a layer, one each.
    {"Atlas slots over opaque", [] { return atlas_slots(true); }, 3},
    {"Atlas slots into transparent", [] { return atlas_slots(false); }, 2},
    {"Alpha inside a Layer parent", [] { return alpha_inside(BlendMode::Alpha, BlendMode::Layer); }, 2},
    {"Erase inside a Layer parent", [] { return alpha_inside(BlendMode::Erase, BlendMode::Layer); }, 2},
    {"Alpha inside a Normal parent", [] { return alpha_inside(BlendMode::Alpha, BlendMode::Normal); }, 2},
    {"Erase inside a Normal parent", [] { return alpha_inside(BlendMode::Erase, BlendMode::Normal); }, 2},
    {"Difference between draws before and after",
     [] {
         CommandList l = over(BlendMode::Difference, true);
         // Lies between two blends and overlaps both, so Invert must read the target with this
         // rectangle already in it. Drawing it earlier or later would change the pixels.
         l.draw_rect({10, 240, 10, 180}, box(30, 20, 20, 20));
         l.blend(group_contents(), builtin(BlendMode::Invert), whole());
         return l;
     },
     2},
    // Two blends deep, each rounding. (Alpha in a mask is left out: the CPU renderer clears the
    // target outside the mask too.)
    {"Lighten inside a stencil mask", [] { return in_mask(BlendMode::Lighten); }, 3},
    {"Difference inside a stencil mask", [] { return in_mask(BlendMode::Difference); }, 3},
    {"HardLight inside a stencil mask", [] { return in_mask(BlendMode::HardLight); }, 3},
    {"Erase inside a stencil mask", [] { return in_mask(BlendMode::Erase); }, 3},
    {"Alpha mask over opaque",
     [] {
         CommandList l;
         backdrop(l);
         CommandList mask;
         // Covers x 0 to 40 at alpha 120, and the square after it raises x 10 to 30, y 10 to 30 to
         // 255. Contents show at about 47 percent left of 40, in full inside the square and not at
         // all further right, where the rectangle starting at x = 44 vanishes.
         mask.draw_rect({0, 0, 0, 120}, box(0, 0, 40, H));
         mask.draw_rect({0, 0, 0, 255}, box(10, 10, 20, 20));
         // The contents come first and the mask second; swapping them would still compile.
         l.render_alpha_mask(group_contents(), std::move(mask));
         return l;
     },
     2},
    {"Alpha mask inside a Difference group and a stencil mask",
     [] {
         CommandList mask;
         mask.draw_rect({0, 0, 0, 200}, box(8, 0, 40, H));
         CommandList inner;
         inner.render_alpha_mask(group_contents(), std::move(mask));
         CommandList l;
         backdrop(l);
         // The alpha mask is resolved inside the group's layer first, and Difference then acts on
         // the masked result against the backdrop.
         l.blend(std::move(inner), builtin(BlendMode::Difference), whole());
         l.push_mask();
         l.draw_rect({0, 0, 0, 255}, box(30, 0, 34, 30));
         l.activate_mask();
         CommandList mask2;
         mask2.draw_rect({0, 0, 0, 160}, box(0, 10, W, 20));
         // Two masks of different kinds meet here: the stencil leaves x 30 to 64, y 0 to 30, and
         // the alpha mask passes y 10 to 30 at 160 / 255. Only their common part may change the
         // target.
         l.render_alpha_mask(group_contents(), std::move(mask2));
         l.deactivate_mask();
         l.draw_rect({0, 0, 0, 255}, box(30, 0, 34, 30));
         l.pop_mask();
         return l;
     },
     3},  // three 8-bit layers deep, each rounding
    {"Layer with a translucent screen inside",
     [] {
         CommandList inner = group_contents();
         CommandList outer;
         outer.draw_rect({10, 120, 60, 200}, box(0, 10, 40, 30));
         // Screen meets what `outer` holds, a translucent green rectangle and empty pixels around
         // it, and not the backdrop, which the Layer reaches only afterwards.
         outer.blend(std::move(inner), builtin(BlendMode::Screen), whole());
         CommandList l;
         backdrop(l);
         l.blend(std::move(outer), builtin(BlendMode::Layer), whole());
         return l;
     },
     2},
    {"Add holding a stencil mask",
     [] {
         CommandList inner;
         // The whole push and pop sequence sits inside the group, so the mask belongs to the layer
         // and has to be finished before the layer is blended.
         inner.push_mask();
         inner.draw_rect({0, 0, 0, 255}, box(10, 8, 30, 30));
         inner.activate_mask();
         inner.draw_rect({120, 60, 30, 200}, box(0, 0, W, H));
         inner.deactivate_mask();
         inner.draw_rect({0, 0, 0, 255}, box(10, 8, 30, 30));
         inner.pop_mask();
         CommandList l;
         backdrop(l);
         l.blend(std::move(inner), builtin(BlendMode::Add), whole());
         // At x 50 to 58, y 40 to 48 this lies fully outside the inner mask, so it shows whether
         // mask state leaked out of the group.
         l.draw_rect({0, 0, 0, 255}, box(50, 40, 8, 8));
         return l;
     },
     2},
};

// The ways complex blends take on this device: draws reading the target by
// framebuffer fetch (with and without discards); with the draw caution that
// turns fetch off, draws over a backdrop snapshot; with the one that also turns
// those off, layers in blend groups.
struct Way {
    const char* name;
    // Inputs: passed to set_draw_caution as its first and third arguments.
    bool fetch_without_discard, no_fetch;
    // Expectations: compared with fetch_usable and backdrop_allowed from blend_facts before
    // anything is drawn.
    bool fetch, backdrop;  // what the device then offers
};
// The first caution alone leaves fetch usable, as in row two; together with no_fetch it also rules
// out the backdrop way, as in row four. Tests pick rows by index, so the order matters.
constexpr Way kWays[] = {{"fetch", false, false, true, false},
                         {"fetch, no discard", true, false, true, false},
                         {"backdrop", false, true, false, true},
                         {"grouped layers", true, true, false, false}};

TEST(BlendGroups, EveryModeAndAlphaMaskMatchesTheCpuRenderer) {
    std::shared_ptr<Descriptors> d;
    auto gpu = make_backend(d);
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    for (const Way& way : kWays)
        for (const Case& c : kCases) {
            // The cautions change on the live descriptors, so one backend goes through all the
            // ways without being made again.
            d->set_draw_caution(way.fetch_without_discard, false, way.no_fetch);
            // Proves that the device really took the intended way. Otherwise a row could pass
            // while testing a different path; the first two rows need a device that offers
            // framebuffer fetch.
            ASSERT_EQ(blend_facts(*d).fetch_usable, way.fetch);
            ASSERT_EQ(blend_facts(*d).backdrop_allowed, way.backdrop);
            const auto g = draw(*gpu, c.commands());
            const auto s = draw(*cpu, c.commands());
            // Fatal, because the loop below indexes both pictures by g.size() and draw() returns
            // an empty vector on failure.
            ASSERT_EQ(g.size(), std::size_t{W} * H * 4) << c.name;
            ASSERT_EQ(s.size(), g.size()) << c.name;
            int largest = 0;
            std::size_t at = 0;
            for (std::size_t i = 0; i < g.size(); ++i) {
                const int diff = std::abs(int{g[i]} - int{s[i]});
                // The strict comparison keeps the first place where the largest difference occurs;
                // with no difference at all, `at` stays 0.
                if (diff > largest) {
                    largest = diff;
                    at = i;
                }
            }
            // Printed for passing cases too, so a drift within the tolerance can be seen. Byte
            // 1030 is pixel 257, which is column 1 of row 4.
            std::printf("%-14s %-40s largest %d at (%zu, %zu) gpu %d cpu %d\n", way.name, c.name, largest, at / 4 % W,
                        at / 4 / W, int{g[at]}, int{s[at]});
            // Rounds down to the pixel's first channel, so the message shows all four: byte 1030
            // gives 1028.
            const std::size_t px = at / 4 * 4;
            EXPECT_LE(largest, c.largest)
                << way.name << ", " << c.name << ": gpu " << int{g[px]} << " " << int{g[px + 1]} << " "
                << int{g[px + 2]} << " " << int{g[px + 3]} << ", cpu " << int{s[px]} << " " << int{s[px + 1]} << " "
                << int{s[px + 2]} << " " << int{s[px + 3]};
        }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// A complex blend over an opaque frame read by framebuffer fetch copies no
// snapshot; with fetch off it reads a snapshot instead.
TEST(BlendGroups, FetchDrawsReadTheTargetWithoutSnapshots) {
    std::shared_ptr<Descriptors> d;
    auto gpu = make_backend(d);
    ASSERT_TRUE(gpu);
    for (const Way& way : {kWays[0], kWays[2]}) {
        d->set_draw_caution(way.fetch_without_discard, false, way.no_fetch);
        draw(*gpu, over(BlendMode::Lighten, true));  // pipelines and pools settled
        // Read only after the first draw, so that whatever happens while things are set up does
        // not enter the comparison.
        const std::uint64_t snapshot = perf::SNAPSHOT_PIXELS.load();
        EXPECT_EQ(draw(*gpu, over(BlendMode::Lighten, true)).size(), std::size_t{W} * H * 4);
        // Tests both directions at once: with fetch the counter must stand still, and without it
        // the counter must move.
        EXPECT_EQ(perf::SNAPSHOT_PIXELS.load() == snapshot, way.fetch) << way.name;
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// Complex blends in a grid: some meet the blend before them, some do not, with
// plain draws between them that cross some blends and miss others.
CommandList many_blends() {
    const BlendMode modes[] = {BlendMode::Lighten, BlendMode::Darken,    BlendMode::Difference,
                               BlendMode::Overlay, BlendMode::HardLight, BlendMode::Invert};
    CommandList l;
    backdrop(l);
    for (int i = 0; i < 18; ++i) {
        // The moduli keep each 12 x 10 box inside the target. Blend 0 sits at (0, 0) and blend 1
        // at (11, 7), sharing 1 x 3 pixels; blend 5 wraps round to (3, 35).
        const int x = (i * 11) % (W - 12), y = (i * 7) % (H - 10);
        CommandList inner;
        // Both casts stay within a byte for i up to 17: 40 + 187 = 227 and 250 - 153 = 97.
        inner.draw_rect({static_cast<std::uint8_t>(40 + i * 11), 200, static_cast<std::uint8_t>(250 - i * 9), 180},
                        box(x, y, 12, 10));
        inner.draw_rect({250, 30, 30, 255}, box(x + 3, y + 2, 4, 4));
        l.blend(std::move(inner), builtin(modes[i % 6]),
                {swf::Twips{scene::tw(x)}, swf::Twips{scene::tw(x + 12)}, swf::Twips{scene::tw(y)},
                 swf::Twips{scene::tw(y + 10)}});
        // Wraps by the full target size, so a rectangle may hang over the edge: for i = 4 it
        // starts at (0, 43) and its last row falls outside the 48 rows.
        if (i % 3 == 1) l.draw_rect({20, 20, 240, 200}, box((x + 20) % W, (y + 15) % H, 6, 6));
    }
    return l;
}

TEST(BlendGroups, GroupedDrawingEqualsOneGroupPerBlend) {
    std::shared_ptr<Descriptors> d;
    auto gpu = make_backend(d);
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    // One CPU picture serves all the ways, since the cautions concern only the GPU device.
    const auto s = draw(*cpu, many_blends());
    for (const Way& way : kWays) {
        d->set_draw_caution(way.fetch_without_discard, false, way.no_fetch);
        // Both settings are made explicitly in each round, because the value true set further down
        // would otherwise last into the next way.
        gpu->set_group_each_blend(false);
        const auto grouped = draw(*gpu, many_blends());
        gpu->set_group_each_blend(true);
        const auto each = draw(*gpu, many_blends());
        ASSERT_EQ(grouped.size(), std::size_t{W} * H * 4);
        // Exact equality, not a tolerance: grouping may change how passes are arranged but not a
        // single byte.
        EXPECT_TRUE(grouped == each) << way.name << ": grouping changed pixels";
        ASSERT_EQ(s.size(), grouped.size());
        int largest = 0;
        for (std::size_t i = 0; i < s.size(); ++i) largest = std::max(largest, std::abs(int{grouped[i]} - int{s[i]}));
        EXPECT_LE(largest, 3) << way.name;  // overlapping blends stack their 8-bit roundings
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// Frames of an unchanged list with blends, masks and bitmaps: after the first
// frames no chunk buffer is made and the spare lists keep supplying the lists.
TEST(SteadyFrames, MakeNoChunkBuffersAfterWarmUp) {
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto made = Backend::create(d, PictureTarget(W, H, pennon_webgpu::TextureFormat::Rgba8Unorm),
                                testing::fake_env({{"PENNON_PARTIAL_REDRAW", "0"}}));
    ASSERT_TRUE(made);
    auto& backend = **made;
    // Builds an equal list anew for each frame, since submitting consumes it.
    auto frame = [] {
        CommandList l = many_blends();
        l.push_mask();
        l.draw_rect({0, 0, 0, 255}, box(10, 10, 30, 20));
        l.activate_mask();
        l.blend(group_contents(), builtin(BlendMode::Add), whole());
        l.deactivate_mask();
        l.draw_rect({0, 0, 0, 255}, box(10, 10, 30, 20));
        l.pop_mask();
        return l;
    };
    std::vector<std::uint64_t> chunks;
    for (int n = 0; n < 6; ++n) {
        backend.submit_frame({255, 255, 255, 255}, frame(), {});
        // Waiting after each frame keeps frames from overlapping, so the number of buffers in use
        // does not depend on how fast the GPU happens to be.
        waits::wait_on_gpu(*d, std::nullopt);
        chunks.push_back(backend.active_frame().transforms.made_chunks());
    }
    EXPECT_GT(chunks[0], 0u);
    // Frames 0 and 1 may still make chunks; from frame 2 on the count has to stay where frame 1
    // left it.
    for (int n = 2; n < 6; ++n) EXPECT_EQ(chunks[n], chunks[1]) << "frame " << n;
    {
        // The spare lists are read under their lock, and the inner scope releases it before the
        // test goes on.
        auto guard = backend.active_frame().transforms.lock_spares();
        EXPECT_GT(backend.active_frame().transforms.spares().commands.entries.size(), 0u);
    }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// Alpha inside a stencil mask acts only inside the mask: a half-transparent layer over the
// whole target halves the backdrop's alpha inside the mask and leaves it whole outside.
TEST(BlendGroups, AlphaInsideAStencilMaskActsOnlyInsideIt) {
    std::shared_ptr<Descriptors> d;
    auto gpu = make_backend(d);
    ASSERT_TRUE(gpu);
    CommandList l;
    backdrop(l);
    l.push_mask();
    l.draw_rect({0, 0, 0, 255}, box(8, 4, 40, 30));
    l.activate_mask();
    CommandList inner;
    // Only the alpha counts for this mode: the opaque backdrop becomes 255 * 128 / 255 = 128
    // wherever the layer acts.
    inner.draw_rect({0, 0, 0, 128}, box(0, 0, W, H));
    l.blend(std::move(inner), builtin(BlendMode::Alpha), whole());
    l.deactivate_mask();
    l.draw_rect({0, 0, 0, 255}, box(8, 4, 40, 30));
    l.pop_mask();
    // Checked against computed values rather than the CPU picture, because that renderer also
    // clears outside the mask in this case.
    const auto g = draw(*gpu, std::move(l));
    ASSERT_EQ(g.size(), std::size_t{W} * H * 4);
    auto px = [&](std::uint32_t x, std::uint32_t y) {
        const std::size_t i = (std::size_t{y} * W + x) * 4;
        return std::array<int, 4>{g[i], g[i + 1], g[i + 2], g[i + 3]};
    };
    // The mask spans x 8 to 48 and y 4 to 34. These points lie above and left of it, below and
    // right of it, and just past its right edge.
    for (auto [x, y] : {std::pair{2u, 2u}, std::pair{60u, 40u}, std::pair{50u, 10u}})
        EXPECT_EQ(px(x, y)[3], 255) << x << "," << y;  // outside the mask
    // Two of these points are within two pixels of opposite corners, so a mask that is shifted or
    // too small is noticed.
    for (auto [x, y] : {std::pair{10u, 6u}, std::pair{25u, 15u}, std::pair{46u, 32u}})
        EXPECT_NEAR(px(x, y)[3], 128, 2) << x << "," << y;
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// A mask held across an early batch: eight whole-target layers of 4 MiB inside it pass the
// offscreen pool's 16 MiB limit (a texture budget of 256 MiB), so the chunks recorded so far are
// drawn while the mask is open, and the mask goes on in the next batch.
TEST(BlendGroups, AMaskCrossingAnEarlyBatchMatchesTheCpuRenderer) {
    constexpr std::uint32_t S = 1024;
    auto d = testing::open_descriptors();
    ASSERT_TRUE(d);
    auto made =
        Backend::create(d, PictureTarget(S, S, pennon_webgpu::TextureFormat::Rgba8Unorm), testing::fake_env({}));
    ASSERT_TRUE(made);
    auto& gpu = **made;
    gpu.set_system_memory(0);
    // Makes sure the small limit is in force. At 4 MiB a layer, four layers reach 16 MiB and the
    // fifth goes past it; with a larger limit the early batch would not happen and the test would
    // prove nothing.
    ASSERT_EQ(gpu.offscreen_pool().transient_limit(), 16u << 20);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(S, S);
    // Scales a 64 x 64 grid to the 1024 pixel target, so that 50 units are 800 pixels.
    auto big = [](double x, double y, double w, double h) { return box(x * 16, y * 16, w * 16, h * 16); };
    auto commands = [&] {
        CommandList l;
        l.draw_rect({40, 60, 200, 255}, big(0, 0, 64, 64));
        l.draw_rect({200, 200, 200, 255}, big(0, 0, 32, 64));
        l.push_mask();
        l.draw_rect({0, 0, 0, 255}, big(6, 6, 50, 44));
        l.activate_mask();
        const BlendMode modes[] = {BlendMode::Difference, BlendMode::Add, BlendMode::Lighten, BlendMode::Screen};
        for (int i = 0; i < 8; ++i) {
            CommandList inner;
            inner.draw_rect({static_cast<std::uint8_t>(30 * i), 120, 40, 200}, big(i * 6, i * 4, 20, 16));
            // The bounds are the whole target although the rectangle inside is only 320 x 256
            // pixels. The full size is what makes each layer cost 4 MiB.
            l.blend(std::move(inner), builtin(modes[i % 4]),
                    {swf::Twips{0}, swf::Twips{scene::tw(S)}, swf::Twips{0}, swf::Twips{scene::tw(S)}});
            // A plain masked draw after each blend, so there is ordinary drawing under the mask on
            // both sides of wherever the batch is cut.
            l.draw_rect({10, 10, 10, 100}, big(i * 6 + 3, 40, 4, 4));
        }
        l.deactivate_mask();
        l.draw_rect({0, 0, 0, 255}, big(6, 6, 50, 44));
        l.pop_mask();
        // Starts at 56 units, below the mask's end at 50, so it disappears if the mask is still in
        // force after the batches.
        l.draw_rect({250, 20, 20, 255}, big(0, 56, 64, 4));
        return l;
    };
    // Works like draw(), at size S, and builds its own list on each call so that both renderers
    // get equal input.
    auto draw_at = [&](RenderBackend& backend) {
        auto target = backend.create_empty_texture(S, S);
        EXPECT_TRUE(target);
        auto sync = backend.render_offscreen(*target, commands(), StageQuality::High, {0, 0, S, S});
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(sync);
        if (!sync) return out;
        auto done = backend.resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows,
                                                                     std::uint32_t row) {
            for (std::uint32_t y = 0; y < S; ++y)
                out.insert(out.end(), rows.begin() + std::size_t{y} * row, rows.begin() + std::size_t{y} * row + S * 4);
        });
        EXPECT_TRUE(done.has_value());
        return out;
    };
    const auto g = draw_at(gpu);
    const auto c = draw_at(*cpu);
    ASSERT_EQ(g.size(), std::size_t{S} * S * 4);
    ASSERT_EQ(c.size(), g.size());
    int largest = 0;
    for (std::size_t i = 0; i < g.size(); ++i) largest = std::max(largest, std::abs(int{g[i]} - int{c[i]}));
    EXPECT_LE(largest, 3);  // blends over blends, each rounding
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// Stands in for the Pixel Bender runner: lays one of the two pictures it is given over the target.
class CopyingRunner final : public ShaderBlendRunner {
public:
    // `foreground` chooses the picture to copy: true for the layer, false for what lies under it.
    explicit CopyingRunner(bool foreground) : foreground_(foreground) {}
    // Copies the chosen picture into the target and reports success. The expected offsets of 0 and
    // single sample hold only for a blend over the whole target at Low quality, which is how the
    // test draws.
    bool run(Descriptors& d, pennon_webgpu::CommandEncoder& encoder, const PixelBenderShaderHandle& shader,
             const pennon_webgpu::Texture& background, const pennon_webgpu::Texture& foreground, std::uint32_t x,
             std::uint32_t y, const pennon_webgpu::ColorAttachment& target, std::uint32_t samples) override {
        // Lets the test tell a real call from the Normal fallback, which could otherwise go
        // unnoticed.
        ++runs;
        EXPECT_TRUE(shader);
        EXPECT_EQ(x, 0u);
        EXPECT_EQ(y, 0u);
        EXPECT_EQ(samples, 1u);
        run_copy_pipeline(d, encoder, foreground_ ? foreground : background, target.view);
        return true;
    }
    int runs = 0;

private:
    bool foreground_;
};

int largest_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    // Starts at 255 when the sizes differ, far above the tolerances used here, so an empty picture
    // cannot pass.
    int largest = a.size() == b.size() ? 0 : 255;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(int{a[i]} - int{b[i]}));
    return largest;
}

TEST(ShaderBlends, TheRunnerGetsThePictureUnderTheLayerAndTheLayer) {
    std::shared_ptr<Descriptors> d;
    auto gpu = make_backend(d);
    ASSERT_TRUE(gpu);
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    auto shader = std::make_shared<pennon_pixel_bender::ParsedShader>(pennon_pixel_bender::PixelBenderShader{});
    auto shaded = [&] {
        CommandList l;
        backdrop(l);
        l.blend(group_contents(), RenderBlendMode{BlendMode::Normal, shader}, whole());
        return l;
    };
    // Low quality is used so that the target has one sample, as the runner expects.
    constexpr auto Low = StageQuality::Low;
    // Without a runner the layer is laid over as Normal, as the CPU renderer draws it.
    EXPECT_LE(largest_difference(draw(*gpu, shaded(), Low), draw(*cpu, shaded(), Low)), 2);

    auto under = std::make_shared<CopyingRunner>(false);
    gpu->set_shader_blend_runner(under);
    CommandList only_backdrop;
    backdrop(only_backdrop);
    // Copying the background over the target must leave the backdrop alone, with no trace of the
    // layer. Only one rounding of opaque colours is involved, hence the tighter limit of 1.
    EXPECT_LE(largest_difference(draw(*gpu, shaded(), Low), draw(*cpu, std::move(only_backdrop), Low)), 1);
    EXPECT_EQ(under->runs, 1);

    auto layer = std::make_shared<CopyingRunner>(true);
    gpu->set_shader_blend_runner(layer);
    // The copy replaces the target instead of blending, so the expected picture is the group on an
    // empty target, transparent parts included.
    EXPECT_LE(largest_difference(draw(*gpu, shaded(), Low), draw(*cpu, group_contents(), Low)), 2);
    EXPECT_EQ(layer->runs, 1);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

TEST(PendingBlends, AnAlphaBlendRidesInThePassOfTheDrawsAfterIt) {
    std::shared_ptr<Descriptors> d;
    auto gpu = make_backend(d);
    ASSERT_TRUE(gpu);
    auto list = [](bool draw_after) {
        CommandList l;
        backdrop(l);
        l.blend(group_contents(), builtin(BlendMode::Alpha), whole());
        if (draw_after) l.draw_rect({20, 200, 20, 255}, box(40, 30, 10, 10));
        return l;
    };
    // Returns how many render passes one draw added, as a difference of the running counter, and
    // checks that the draw gave a picture.
    auto passes = [&](bool draw_after) {
        const std::uint64_t before = perf::RENDER_PASSES.load();
        EXPECT_FALSE(draw(*gpu, list(draw_after)).empty());
        return perf::RENDER_PASSES.load() - before;
    };
    passes(true);  // pipelines and pooled textures made
    // Alone, the blend is drawn in a pass of its own at the end; with draws after it, in theirs.
    EXPECT_EQ(passes(true), passes(false));
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    EXPECT_LE(largest_difference(draw(*gpu, list(true)), draw(*cpu, list(true))), 2);
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

// A run of draws whose next chunk copies regions of a multisampled picture
// ends without a resolve: the copy resolves what it reads, and the picture
// is resolved once at the end. Drawn with fetch off, so the blends copy.
TEST(PendingBlends, ARunBeforeACopyingBlendLeavesItsResolveToTheCopy) {
    std::shared_ptr<Descriptors> d;
    auto gpu = make_backend(d);
    ASSERT_TRUE(gpu);
    // With a single sample nothing is resolved, so the counts below would have no meaning.
    if (d->quality_sample_count(StageQuality::High, pennon_webgpu::TextureFormat::Rgba8Unorm) < 2)
        GTEST_SKIP() << "no multisampling here";
    auto cpu = pennon_render_software::SoftwareRenderBackend::with_thread(W, H);
    struct Case {
        const char* name;
        std::function<CommandList()> list;
        // Expected growth of the resolve counter for one warmed-up draw. The value 3 holds only if
        // the run before the blend ends without a resolve; resolving there as well would make it
        // 4.
        std::uint64_t resolves;  // the layer's, the blend's copy and the picture's one; 0: not counted
    };
    const Case cases[] = {
        {"Alpha between draws",
         [] {
             CommandList l;
             backdrop(l);
             l.blend(group_contents(), builtin(BlendMode::Alpha), whole());
             l.draw_rect({20, 200, 20, 255}, box(40, 30, 10, 10));
             return l;
         },
         3},
        {"Erase last",
         [] {
             CommandList l;
             backdrop(l);
             l.blend(group_contents(), builtin(BlendMode::Erase), whole());
             return l;
         },
         3},
        {"Multiply in a mask", [] { return in_mask(BlendMode::Multiply); }, 0},
    };
    // Both of these ways have fetch turned off, which the ASSERT below confirms before anything is
    // counted.
    for (const Way& way : {kWays[2], kWays[3]})
        for (const Case& c : cases) {
            d->set_draw_caution(way.fetch_without_discard, false, way.no_fetch);
            ASSERT_FALSE(blend_facts(*d).fetch_usable);
            draw(*gpu, c.list());  // pipelines and pooled textures made
            // Taken between the warm-up and the measured draw, so that only the second one counts.
            const std::uint64_t before = perf::RESOLVES.load();
            const auto g = draw(*gpu, c.list());
            if (c.resolves) {
                EXPECT_EQ(perf::RESOLVES.load() - before, c.resolves) << way.name << ", " << c.name;
            }
            // Compares the pixels even where the count is not checked, since a resolve left out in
            // the wrong place would show up as stale picture content.
            EXPECT_LE(largest_difference(g, draw(*cpu, c.list())), 3) << way.name << ", " << c.name;
        }
    EXPECT_EQ(d->instance.validation_messages(), 0u);
}

}  // namespace
}  // namespace pennon_render_gpu::blend_groups_test
