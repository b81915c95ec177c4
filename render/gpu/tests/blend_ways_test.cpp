// How blends are drawn, without a device: the way a draw is blended for what
// the device offers (fetch, backdrop, advanced equations, given as facts of a
// made-up device), the room a blend gets (drawn directly, nothing, an atlas
// slot or a layer) and the shelves of layer atlas pages.
#include "render/gpu/frame/blend_ways.hpp"
#include "render/damage/rect.hpp"
#include "render/gpu/frame/atlas.hpp"
#include "render/gpu/frame/commands.hpp"
#include "render/gpu/frame_buffers.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace pennon_render_gpu::blend_ways_test {
namespace {

using namespace pennon_render;

// The target size of the recordings here. Several expected numbers come from it: a slot capped at
// 100 wide, layers of 100 x 80, and a whole-target layer of {0, 0, 100, 80}.
constexpr std::uint32_t W = 100, H = 80;

// Scales the unit square to w x h pixels and moves it to x, y. The scale stays in pixels while the
// translation is in twips, 20 to a pixel: rect_at(10, 10, 5, 5) has a = d = 5 and tx = ty = 200.
Matrix rect_at(int x, int y, int w, int h) {
    Matrix m;
    m.a = static_cast<float>(w);
    m.d = static_cast<float>(h);
    m.tx = swf::Twips{x * 20};
    m.ty = swf::Twips{y * 20};
    return m;
}

// Takes a corner and a size but returns edges, the x pair before the y pair: twips_of(10, 10, 5,
// 5) is {200, 300, 200, 300}.
swf::Rectangle<swf::Twips> twips_of(int x, int y, int w, int h) {
    return {swf::Twips{x * 20}, swf::Twips{(x + w) * 20}, swf::Twips{y * 20}, swf::Twips{(y + h) * 20}};
}

RenderBlendMode mode_of(BlendMode m) { return RenderBlendMode{m, nullptr}; }

// Layers and atlas pages as placeholders; pages record how they were drawn and given back.
class PageLayers final : public LayerSource {
public:
    // Keeps the rectangle and drops the commands, so what is inside a layer is never recorded in
    // turn; only the room asked for can be checked.
    pennon_webgpu::Texture draw_layer(CommandList, const PixelRect& rect) override {
        layer_rects.push_back(rect);
        return marker();
    }
    pennon_webgpu::BindGroup bitmap_binds(const pennon_webgpu::Texture&, bool) override { return nullptr; }
    pennon_webgpu::BindGroup mask_binds(const pennon_webgpu::Texture&, const pennon_webgpu::Texture&) override {
        return nullptr;
    }
    std::uint64_t transient_limit() const override { return limit; }
    // Reads page.size, so the caller has to choose the size before asking for the texture. With
    // pages off it refuses and leaves the page untouched.
    bool make_atlas_page(LayerAtlas& page) override {
        if (!pages) return false;
        page.texture = marker();
        page_sizes.push_back(page.size);
        return true;
    }
    // Notes how many layers the page holds at the moment it is drawn, which shows whether the
    // slots were filled by then.
    void draw_atlas_page(LayerAtlas& page) override { drawn.push_back(page.layers.size()); }
    // Copies the shelf state out before the texture is dropped, since the page belongs to the
    // handler and can't be looked at after the run.
    void release_atlas_page(LayerAtlas& page) override {
        released.push_back({page.shelves.size(), page.next_row, page.used_width(), page.layers.size()});
        page.texture = nullptr;
    }

    // A texture that tests as set but owns nothing: the owner is empty and the pointer is the
    // address of a static int. It may be passed around and compared, never dereferenced.
    static pennon_webgpu::Texture marker() {
        static int at;
        return pennon_webgpu::Texture(std::shared_ptr<void>{}, reinterpret_cast<pennon_webgpu::TextureImpl*>(&at));
    }
    bool pages = true;
    // No limit by default, so a new page doesn't force an early batch unless a test lowers this.
    std::uint64_t limit = UINT64_MAX;
    std::vector<PixelRect> layer_rects;
    std::vector<std::uint32_t> page_sizes;
    std::vector<std::size_t> drawn;  // layers of each page drawn
    // Shelf state of a page as it was given back; the defaulted comparison lets a test check the
    // four numbers in one go.
    struct Released {
        std::size_t shelves;
        std::uint32_t next_row, used_width;
        std::size_t layers;
        friend bool operator==(const Released&, const Released&) = default;
    };
    std::vector<Released> released;
};

// One entry in batches for each time the handler hands over its chunks. chunks() takes the last
// one, so it needs at least one batch; a recording that draws nothing still has to deliver an
// empty one.
struct Run {
    std::vector<std::vector<Chunk>> batches;
    std::vector<Chunk>& chunks() { return batches.back(); }
};

struct RoomSetup {
    explicit RoomSetup(BlendFacts facts = {}, bool opaque = false, bool shader_blends = false)
        : facts(facts), opaque(opaque), shader_blends(shader_blends) {}
    BlendFacts facts;
    bool opaque;
    bool shader_blends;
    std::vector<std::uint8_t> hints;
};

// Records the list with a fresh handler and collects its batches. The layers and dt belong to the
// caller and carry over between calls, so counts in layers add up when a test records twice.
Run record(CommandList l, const RoomSetup& with, PageLayers& layers, DynamicTransforms& dt) {
    RecordingSetup s;
    s.width = W;
    s.height = H;
    // Set for each recording, yet it doesn't bring the backdrop way by itself: with
    // backdrop_allowed unset in the facts, a Multiply over a transparent target still goes to a
    // layer.
    s.backdrops = true;
    s.opaque_target = with.opaque;
    s.facts = with.facts;
    s.shader_blends = with.shader_blends;
    // An empty list means no hints at all, which is not the same as hints of zero; the flag is
    // raised only when there are values to read.
    if (!with.hints.empty()) {
        s.hints = with.hints;
        s.has_hints = true;
    }
    Run run;
    // The callback writes into run by reference, so the handler must do its work inside this
    // function, before run is returned.
    GpuCommandHandler h(s, dt, &layers,
                        [&](std::vector<Chunk>& chunks, bool) { run.batches.push_back(std::move(chunks)); });
    h.run(std::move(l));
    return run;
}

// One blend of these inner rectangles.
CommandList blend_of(BlendMode mode, std::initializer_list<std::array<int, 4>> rects) {
    CommandList inner;
    // Whether the rectangles overlap decides the room. One, or several apart, can each be blended
    // straight onto the target; overlapping ones must first be put together in a layer or slot, or
    // the shared pixels would be blended twice.
    for (const auto& r : rects) inner.draw_rect({200, 40, 40, 200}, rect_at(r[0], r[1], r[2], r[3]));
    CommandList l;
    // No bounds are passed, so the room has to be worked out from the inner draws.
    l.blend(std::move(inner), mode_of(mode), damage::INVALID_TWIPS_RECT);
    return l;
}

// Moves the commands one by one into the same list rather than nesting a list, so blends appended
// here are neighbours and can share a group, a page or a run of hints.
void append(CommandList& to, CommandList more) {
    for (auto& c : more.commands()) to.commands().push_back(std::move(c));
}

// A table of facts, blend and target opacity against the expected way. An empty way means the draw
// can't be blended directly and needs a layer.
TEST(BlendWays, TheWayADrawIsBlendedByWhatTheDeviceOffers) {
    BlendFacts none, fetch, backdrop, advanced, all;
    fetch.fetch_usable = true;
    backdrop.backdrop_allowed = true;
    advanced.advanced_usable = true;
    // Copied while only advanced_usable is set, so that advanced alone and advanced with backdrop
    // remain two separate cases.
    BlendFacts advanced_backdrop = advanced;
    advanced_backdrop.backdrop_allowed = true;
    all = advanced_backdrop;
    all.fetch_usable = true;
    using K = BlendType::Kind;
    auto complex = [](ComplexBlend c) { return BlendType{K::Complex, static_cast<std::uint8_t>(c)}; };
    struct Case {
        const char* name;
        BlendFacts facts;
        BlendType type;
        bool opaque;
        std::optional<BlendWay> way;
    };
    const Case cases[] = {
        {"a trivial blend anywhere", none, {K::Trivial, 1}, false, BlendWay::Trivial},
        {"a shader never", all, {K::Shader, 0}, true, std::nullopt},
        {"Alpha never, whatever is offered", all, complex(ComplexBlend::Alpha), true, std::nullopt},
        {"Erase never", all, complex(ComplexBlend::Erase), true, std::nullopt},
        {"fetch before the others", all, complex(ComplexBlend::Lighten), true, BlendWay::Fetch},
        {"advanced on an opaque target", advanced_backdrop, complex(ComplexBlend::Overlay), true, BlendWay::Advanced},
        {"no advanced on a transparent one", advanced_backdrop, complex(ComplexBlend::Overlay), false,
         BlendWay::Backdrop},
        {"Invert never advanced", advanced_backdrop, complex(ComplexBlend::Invert), true, BlendWay::Backdrop},
        {"Invert with advanced alone", advanced, complex(ComplexBlend::Invert), true, std::nullopt},
        {"backdrop alone", backdrop, complex(ComplexBlend::Multiply), false, BlendWay::Backdrop},
        {"nothing offered", none, complex(ComplexBlend::HardLight), true, std::nullopt},
    };
    // The case's name is printed on failure, as the loop would otherwise not tell which row broke.
    for (const Case& c : cases) EXPECT_EQ(direct_draw_blend(c.facts, c.type, c.opaque), c.way) << c.name;
    // Multiply is a pipeline blend only over an opaque target.
    EXPECT_EQ(blend_type_of(mode_of(BlendMode::Multiply), true),
              (BlendType{K::Trivial, static_cast<std::uint8_t>(TrivialBlend::Multiply)}));
    // In premultiplied terms Multiply is s*d + s*(1 - da) + d*(1 - sa). With da = 1 the middle
    // term is zero and the rest fits fixed blend factors; over a transparent target that term
    // counts, so the blend turns complex.
    EXPECT_EQ(blend_type_of(mode_of(BlendMode::Multiply), false), complex(ComplexBlend::Multiply));
    // Layer brings no equation of its own, so it is trivial even over a transparent target.
    EXPECT_EQ(blend_type_of(mode_of(BlendMode::Layer), false), (BlendType{K::Trivial, 0}));
}

// The check has to look inside nested lists and masks, not just at the command it is given.
TEST(BlendWays, ColourAboveAlphaComesFromStage3DAddAndShaders) {
    CommandList stage3d;
    stage3d.render_stage3d(nullptr, Transform{});
    CommandList add = blend_of(BlendMode::Add, {{0, 0, 4, 4}});
    CommandList screen = blend_of(BlendMode::Screen, {{0, 0, 4, 4}});
    CommandList nested;
    // Screen gives false by itself, as the plain screen list shows, so a true result here can only
    // come from the Stage3D inside.
    nested.blend(std::move(stage3d), mode_of(BlendMode::Screen), {});
    CommandList masked;
    CommandList mask;
    mask.render_stage3d(nullptr, Transform{});
    // The first list is empty, so the result depends on the second one being searched as well.
    masked.render_alpha_mask(CommandList{}, std::move(mask));
    EXPECT_TRUE(may_hold_color_above_alpha(add.commands()[0]));
    EXPECT_FALSE(may_hold_color_above_alpha(screen.commands()[0]));
    EXPECT_TRUE(may_hold_color_above_alpha(nested.commands()[0]));
    EXPECT_TRUE(may_hold_color_above_alpha(masked.commands()[0]));
}

TEST(BlendRooms, AMultiplyOfOneDrawOnAnOpaqueFrameIsDrawnDirectly) {
    PageLayers layers;
    // 200 * 96 = 19200 bytes, the size at which max_transforms_for first reaches its full 200
    // records.
    DynamicTransforms dt(200 * 96, 16000);
    // No fetch, backdrop or advanced equations are offered; the opaque target alone makes Multiply
    // trivial, and a single draw then needs no layer.
    auto run = record(blend_of(BlendMode::Multiply, {{10, 10, 10, 10}}), RoomSetup({}, true), layers, dt);
    ASSERT_EQ(run.chunks().size(), 1u);
    const DrawCommand& c = run.chunks()[0].list.commands.at(0);
    EXPECT_EQ(c.kind, DrawKind::Rect);
    EXPECT_EQ(c.blend_way, static_cast<std::uint8_t>(BlendWay::Trivial));
    EXPECT_EQ(c.blend_index, static_cast<std::uint8_t>(TrivialBlend::Multiply));
    EXPECT_TRUE(layers.layer_rects.empty());

    // On a transparent target, with neither fetch nor backdrop: a layer, grouped.
    auto again = record(blend_of(BlendMode::Multiply, {{10, 10, 10, 10}}), RoomSetup({}, false), layers, dt);
    ASSERT_EQ(again.chunks().size(), 1u);
    EXPECT_EQ(again.chunks()[0].kind, Chunk::Kind::Blends);
    EXPECT_EQ(again.chunks()[0].blends.at(0).mode, static_cast<std::uint8_t>(ComplexBlend::Multiply));
    // Its layer: 64 pixels on a side, a pixel before the draw.
    ASSERT_EQ(layers.layer_rects.size(), 1u);
    // The draw covers 10 to 20; a pixel around it makes 9 to 21, 12 wide, which rounds up to 64,
    // so the far edge is 9 + 64 = 73. The rectangle holds edges, not a size.
    EXPECT_EQ(layers.layer_rects[0], (PixelRect{9, 9, 73, 73}));
}

TEST(BlendRooms, AlphaAlwaysGetsALayerAndABlendChunk) {
    BlendFacts all;
    // With each way offered and an opaque target, the layer can only be due to the mode itself.
    all.fetch_usable = all.backdrop_allowed = all.advanced_usable = true;
    PageLayers layers;
    DynamicTransforms dt(200 * 96, 16000);
    auto run = record(blend_of(BlendMode::Alpha, {{10, 10, 10, 10}}), RoomSetup(all, true), layers, dt);
    ASSERT_EQ(run.chunks().size(), 1u);
    // Blend is a chunk for this one blend, unlike Blends, which can hold a group of them.
    EXPECT_EQ(run.chunks()[0].kind, Chunk::Kind::Blend);
    EXPECT_EQ(layers.page_sizes.size(), 0u);
}

// A list with Stage3D may hold colour above its alpha, which rules out the advanced equations even
// though the device offers them and the target is opaque.
TEST(BlendRooms, ALightenHoldingStage3DIsNotDrawnWithTheAdvancedEquations) {
    BlendFacts advanced;
    advanced.advanced_usable = true;
    // The facts hold only a pointer to this counter, so it has to outlive both recordings. It runs
    // on across them: 0 after the first, 1 after the second.
    std::atomic<std::uint64_t> count{0};
    advanced.advanced_draws = &count;
    PageLayers layers;
    DynamicTransforms dt(200 * 96, 16000);
    CommandList inner;
    inner.render_stage3d(nullptr, Transform{});
    inner.draw_rect({0, 0, 0, 255}, rect_at(10, 10, 5, 5));
    CommandList l;
    // The bounds given here cover only 5 x 5 pixels, yet they don't shrink the layer; the Stage3D
    // inside decides its size.
    l.blend(std::move(inner), mode_of(BlendMode::Lighten), twips_of(10, 10, 5, 5));
    auto run = record(std::move(l), RoomSetup(advanced, true), layers, dt);
    ASSERT_EQ(run.chunks().size(), 1u);
    EXPECT_EQ(run.chunks()[0].kind, Chunk::Kind::Blends);
    EXPECT_EQ(count.load(), 0u);
    // Stage3D has no reach: the layer is the whole target.
    EXPECT_EQ(layers.layer_rects.at(0), (PixelRect{0, 0, W, H}));

    // Plain overlapping draws take the advanced equations, laid over from an atlas slot.
    auto plain = record(blend_of(BlendMode::Lighten, {{10, 10, 10, 10}, {15, 15, 10, 10}}), RoomSetup(advanced, true),
                        layers, dt);
    ASSERT_EQ(plain.chunks().size(), 1u);
    const DrawCommand& c = plain.chunks()[0].list.commands.at(0);
    EXPECT_EQ(c.kind, DrawKind::BlendedLayerDraw);
    EXPECT_EQ(c.blend_way, static_cast<std::uint8_t>(BlendWay::Advanced));
    EXPECT_EQ(c.blend_index, static_cast<std::uint8_t>(ComplexBlend::Lighten));
    // One count for the blend although two rectangles were drawn: the equation is applied once,
    // when the finished slot is laid over the target.
    EXPECT_EQ(count.load(), 1u);
    EXPECT_EQ(layers.page_sizes, (std::vector<std::uint32_t>{512}));
}

TEST(BlendRooms, AShaderBlendIsABlendChunkOutsideMasksAndNormalInside) {
    PageLayers layers;
    DynamicTransforms dt(200 * 96, 16000);
    // An empty shader is enough, since it is never run, only carried to the chunk and compared by
    // pointer.
    auto shader = std::make_shared<pennon_pixel_bender::ParsedShader>(pennon_pixel_bender::PixelBenderShader{});
    // Builds a new list on each call, because record consumes the one it is given.
    auto shaded = [&] {
        CommandList inner;
        inner.draw_rect({0, 0, 0, 255}, rect_at(10, 10, 5, 5));
        CommandList l;
        l.blend(std::move(inner), RenderBlendMode{BlendMode::Normal, shader}, twips_of(10, 10, 5, 5));
        return l;
    };
    auto run = record(shaded(), RoomSetup({}, true, true), layers, dt);
    ASSERT_EQ(run.chunks().size(), 1u);
    EXPECT_EQ(run.chunks()[0].kind, Chunk::Kind::Blend);
    EXPECT_EQ(run.chunks()[0].shader, shader);
    EXPECT_FALSE(run.chunks()[0].in_mask);
    EXPECT_EQ(layers.layer_rects.at(0), (PixelRect{0, 0, W, H}));  // a shader's layer is the whole target

    CommandList masked;
    masked.push_mask();
    masked.draw_rect({0, 0, 0, 255}, rect_at(0, 0, 50, 50));
    masked.activate_mask();
    append(masked, shaded());
    masked.deactivate_mask();
    masked.pop_mask();
    auto inside = record(std::move(masked), RoomSetup({}, true, true), layers, dt);
    // A single chunk means the blend didn't split the drawing between pushing and popping the
    // mask, as a Blend chunk would have.
    ASSERT_EQ(inside.chunks().size(), 1u);
    const auto& commands = inside.chunks()[0].list.commands;
    // One draw command for each of the six in the list: push, rectangle, activate, blend,
    // deactivate, pop. The blend is therefore at index 3.
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands[3].kind, DrawKind::LayerDraw);
    EXPECT_EQ(commands[3].blend_index, static_cast<std::uint8_t>(TrivialBlend::Normal));
}

TEST(BlendRooms, ABlendWhollyOffTheTargetDrawsNothing) {
    PageLayers layers;
    DynamicTransforms dt(200 * 96, 16000);
    // Both rectangles start at 300 or beyond on a 100 x 80 target. They overlap, so this blend
    // would need a layer if it were visible.
    CommandList l = blend_of(BlendMode::Difference, {{300, 300, 10, 10}, {305, 305, 10, 10}});
    // The same for a trivial blend to the left of the target: the rectangles end at x = -90 and
    // -85.
    append(l, blend_of(BlendMode::Add, {{-100, 10, 10, 10}, {-95, 12, 10, 10}}));
    auto run = record(std::move(l), RoomSetup(), layers, dt);
    EXPECT_TRUE(run.chunks().empty());
    EXPECT_TRUE(layers.layer_rects.empty());
    EXPECT_TRUE(layers.page_sizes.empty());
}

// Draws of a group read the same snapshot of the target, so a group may only hold blends that
// don't touch what another one of them writes.
TEST(BlendRooms, BackdropBlendsApartShareAGroupAndOverlappingOnesDoNot) {
    BlendFacts backdrop;
    backdrop.backdrop_allowed = true;
    PageLayers layers;
    DynamicTransforms dt(200 * 96, 16000);
    CommandList apart = blend_of(BlendMode::Lighten, {{10, 10, 10, 10}});
    append(apart, blend_of(BlendMode::Darken, {{40, 10, 10, 10}}));
    auto one = record(std::move(apart), RoomSetup(backdrop, true), layers, dt);
    ASSERT_EQ(one.chunks().size(), 1u);
    const Chunk& group = one.chunks()[0];
    EXPECT_EQ(group.kind, Chunk::Kind::Blends);
    // The group holds no layers to blend; its draws blend themselves and sit in content_chunks
    // instead.
    EXPECT_TRUE(group.blends.empty());
    ASSERT_EQ(group.content_chunks.size(), 1u);
    const auto& draws = group.content_chunks[0].list.commands;
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].blend_way, static_cast<std::uint8_t>(BlendWay::Backdrop));
    EXPECT_EQ(draws[1].blend_index, static_cast<std::uint8_t>(ComplexBlend::Darken));
    // What the draws read of the snapshot: their pixels and one around.
    EXPECT_EQ(group.content_rects, (std::vector<PixelRect>{{9, 9, 21, 21}, {39, 9, 51, 21}}));

    // The rectangles cover 10 to 20 and 15 to 25. Darken has to see the pixels Lighten changed, so
    // it needs a snapshot taken after it, hence a second group.
    CommandList meeting = blend_of(BlendMode::Lighten, {{10, 10, 10, 10}});
    append(meeting, blend_of(BlendMode::Darken, {{15, 15, 10, 10}}));
    auto two = record(std::move(meeting), RoomSetup(backdrop, true), layers, dt);
    ASSERT_EQ(two.chunks().size(), 2u);
    EXPECT_EQ(two.chunks()[0].kind, Chunk::Kind::Blends);
    EXPECT_EQ(two.chunks()[1].kind, Chunk::Kind::Blends);
    // Covers both recordings, as layers is shared: neither the lone group nor the split one needed
    // a layer.
    EXPECT_TRUE(layers.layer_rects.empty());
}

TEST(BlendRooms, FetchDrawsCarryTheirWayAndMode) {
    BlendFacts fetch;
    fetch.fetch_usable = true;
    PageLayers layers;
    DynamicTransforms dt(200 * 96, 16000);
    // The target is transparent here, so fetch doesn't depend on opacity. The rectangles lie
    // apart, 10 to 20 and 30 to 40, so each is drawn directly with the blend.
    auto run = record(blend_of(BlendMode::Invert, {{10, 10, 10, 10}, {30, 10, 10, 10}}), RoomSetup(fetch), layers, dt);
    ASSERT_EQ(run.chunks().size(), 1u);
    for (const DrawCommand& c : run.chunks()[0].list.commands) {
        EXPECT_EQ(c.blend_way, static_cast<std::uint8_t>(BlendWay::Fetch));
        EXPECT_EQ(c.blend_index, static_cast<std::uint8_t>(ComplexBlend::Invert));
    }
}

TEST(LayerAtlasRecording, SlotsAreDrawnBeforeTheDrawsThatLayThemBack) {
    PageLayers layers;
    DynamicTransforms dt(200 * 96, 16000);
    // Each blend holds two overlapping rectangles, which forces it into a slot instead of direct
    // draws.
    CommandList l = blend_of(BlendMode::Add, {{10, 10, 10, 10}, {15, 15, 10, 10}});
    append(l, blend_of(BlendMode::Screen, {{50, 40, 10, 10}, {52, 42, 10, 10}}));
    auto run = record(std::move(l), RoomSetup(), layers, dt);
    EXPECT_EQ(layers.page_sizes, (std::vector<std::uint32_t>{512}));
    EXPECT_EQ(layers.drawn, (std::vector<std::size_t>{2}));
    // Both 64 x 64 on one shelf; the page given back after the batch.
    ASSERT_EQ(layers.released.size(), 1u);
    // One shelf, the next row at 64, 64 + 64 = 128 pixels used across, and two layers.
    EXPECT_EQ(layers.released[0], (PageLayers::Released{1, 64, 128, 2}));
    ASSERT_EQ(run.chunks().size(), 1u);
    const DrawList& list = run.chunks()[0].list;
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[0].kind, DrawKind::LayerDraw);
    EXPECT_EQ(list.commands[1].blend_index, static_cast<std::uint8_t>(TrivialBlend::Screen));
    // The second slot's texture corners: (64, 0)-(128, 64) of the 512 page.
    ASSERT_TRUE(list.commands[1].vertices);
    // Four corners of five floats, with u and v at offsets 2 and 3 of each. So v[2] is the left
    // edge, 0.125, and v[12] and v[13] are the right and bottom edges of the opposite corner, 0.25
    // and 0.125.
    float v[20];
    // The command's vertices value is a byte offset into the list's shared vertex bytes, not an
    // index, so the floats are copied out from there.
    std::memcpy(v, list.vertices.bytes().data() + *list.commands[1].vertices, sizeof(v));
    EXPECT_FLOAT_EQ(v[2], 64.0f / 512);
    EXPECT_FLOAT_EQ(v[12], 128.0f / 512);
    EXPECT_FLOAT_EQ(v[13], 64.0f / 512);
    EXPECT_FALSE(list.commands[1].covers_target);
}

// Slots are handed out regardless of the hint, so hiding one blend doesn't move the slots of those
// after it.
TEST(LayerAtlasRecording, ABlendWithHintZeroTakesTheSameSlotButDrawsNothing) {
    auto shelves_after = [](std::uint8_t hint) {
        PageLayers layers;
        DynamicTransforms dt(200 * 96, 16000);
        CommandList l = blend_of(BlendMode::Add, {{10, 10, 10, 10}, {15, 15, 10, 10}});
        append(l, blend_of(BlendMode::Add, {{10, 10, 60, 10}, {15, 15, 60, 10}}));
        RoomSetup s;
        // One hint for each blend, in the order of the list; only the first one varies.
        s.hints = {hint, 255};
        record(std::move(l), s, layers, dt);
        return layers.released;
    };
    const auto drawn = shelves_after(255), hidden = shelves_after(0);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(hidden.size(), 1u);
    // A 64 x 64 slot then a 100 x 64 one (the target's width) beside it, both times; the hidden blend placed
    // no layer.
    EXPECT_EQ(drawn[0], (PageLayers::Released{1, 64, 164, 2}));
    // The used width is 64 + 100 = 164 as before, while the layer count falls from 2 to 1.
    EXPECT_EQ(hidden[0], (PageLayers::Released{1, 64, 164, 1}));
}

TEST(LayerAtlasRecording, WithoutTheAtlasSmallLayersGetTexturesOfTheirOwn) {
    BlendFacts no_atlas;
    // The atlas is on by default, as the other recordings here show, so it has to be switched off
    // explicitly.
    no_atlas.layer_atlas = false;
    PageLayers layers;
    DynamicTransforms dt(200 * 96, 16000);
    auto run = record(blend_of(BlendMode::Add, {{10, 10, 10, 10}, {15, 15, 10, 10}}), RoomSetup(no_atlas), layers, dt);
    EXPECT_TRUE(layers.page_sizes.empty());
    EXPECT_EQ(layers.layer_rects.size(), 1u);
    EXPECT_EQ(run.chunks()[0].list.commands.at(0).kind, DrawKind::LayerDraw);
}

TEST(LayerAtlasShelves, PagesAndShelves) {
    // The first page is small and later ones are large, which gives the sizes 512 then 2048 seen
    // in the recordings; the device's texture limit caps the result, as with 1024 below.
    EXPECT_EQ(atlas_page_size(true, 8192), 512u);
    EXPECT_EQ(atlas_page_size(false, 8192), 2048u);
    EXPECT_EQ(atlas_page_size(false, 1024), 1024u);

    LayerAtlas page;
    page.size = 512;
    EXPECT_EQ(page.place(64, 64), (PixelRect{0, 0, 64, 64}));
    EXPECT_EQ(page.place(64, 64), (PixelRect{64, 0, 128, 64}));
    EXPECT_EQ(page.place(64, 64), (PixelRect{128, 0, 192, 64}));
    // Too high for the 64-high shelf, so it opens a second one at y = 64, reaching down to 192.
    EXPECT_EQ(page.place(128, 128), (PixelRect{0, 64, 128, 192}));
    EXPECT_EQ(page.shelves.size(), 2u);
    // A 64-high layer that no longer fits its shelf opens a new one below.
    for (int i = 0; i < 5; ++i) page.place(64, 64);
    // The first shelf is now full, with 8 x 64 = 512. The 128-high shelf still has 384 pixels
    // free, but the layer isn't put there: it gets a shelf of its own height at y = 192.
    EXPECT_EQ(page.place(64, 64), (PixelRect{0, 192, 64, 256}));
    EXPECT_EQ(page.next_row, 256u);
    // The widest shelf counts, not the newest, which holds only 64 pixels.
    EXPECT_EQ(page.used_width(), 512u);
    LayerAtlas full;
    // Two slots of 256 fill a shelf and two such shelves fill the height, so four use up the page.
    full.size = 512;
    EXPECT_TRUE(full.place(256, 256));
    EXPECT_TRUE(full.place(256, 256));
    EXPECT_TRUE(full.place(256, 256));
    EXPECT_TRUE(full.place(256, 256));
    EXPECT_FALSE(full.place(64, 64));  // no row left: a new page
}

TEST(LayerAtlasShelves, OnlyTheNewestPageIsSearched) {
    PageLayers layers;
    DynamicTransforms dt(200 * 96, 16000);
    RecordingSetup s;
    s.width = W;
    s.height = H;
    // The handler never runs a list, so it gets no callback for chunks; slots are asked for
    // directly.
    GpuCommandHandler h(s, dt, &layers, nullptr);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(h.atlas_slot(256, 256));
    EXPECT_EQ(h.atlas_slot(64, 64), (PixelRect{0, 0, 64, 64}));  // a second page
    EXPECT_EQ(layers.page_sizes, (std::vector<std::uint32_t>{512, 2048}));
    // Room is left in the second page's shelf only.
    EXPECT_EQ(h.atlas_slot(64, 64), (PixelRect{64, 0, 128, 64}));
}

TEST(LayerAtlasShelves, APageOverThePoolsLimitDrawsTheChunksSoFar) {
    PageLayers layers;
    // A 512 page at four bytes a pixel is 1048576 bytes. Ten more let the first page in but leave
    // no room for a second of whatever size.
    layers.limit = 512 * 512 * 4 + 10;
    DynamicTransforms dt(200 * 96, 16000);
    CommandList l;
    // Layers of 100 x 80 (the whole target): thirty fill a first page, five to a shelf.
    for (int i = 0; i < 31; ++i) append(l, blend_of(BlendMode::Add, {{0, 0, 240, 70}, {5, 5, 240, 70}}));
    // Five layers of 100 fit across 512 and six of 80 fit down it, so thirty fill the page and the
    // thirty-first asks for a new one.
    auto run = record(std::move(l), RoomSetup(), layers, dt);
    EXPECT_EQ(layers.page_sizes, (std::vector<std::uint32_t>{512, 2048}));
    // The second page went over the limit: the first was drawn with the chunks so far, early.
    ASSERT_EQ(run.batches.size(), 2u);
    EXPECT_EQ(layers.drawn, (std::vector<std::size_t>{30, 1}));
    ASSERT_EQ(run.batches[0].size(), 1u);
    EXPECT_EQ(run.batches[0][0].list.commands.size(), 30u);
    // Both pages come back, the one drawn early and the one drawn at the end.
    EXPECT_EQ(layers.released.size(), 2u);
}

TEST(LayerAtlasShelves, MultisampledPagesAreDrawnThroughAPartAtMostHalfTheirSize) {
    using P = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    // Sides are rounded up to multiples of 64: 130 becomes 192 and 70 becomes 128.
    EXPECT_EQ(atlas_part(512, 130, 70), (P{{192, 128}}));
    EXPECT_EQ(atlas_part(512, 370, 330), P{});
    // Half is measured by area: 320 x 320 = 102400 is below half of 512 x 512, which is 131072,
    // though 320 is over half the side. The 370 x 330 case rounds to 384 x 384 = 147456 and gets
    // no part.
    EXPECT_EQ(atlas_part(512, 300, 300), (P{{320, 320}}));
    // An empty side gives no part, rather than one with no width.
    EXPECT_EQ(atlas_part(512, 0, 64), P{});
}

}  // namespace
}  // namespace pennon_render_gpu::blend_ways_test
