/*
 * Builds command lists by hand and checks how they hash, compare, record masks and replay. The
 * hash may agree for lists that differ, so == and draws_same_as give the final answer. A
 * WeakCommandList is made from a list's commands and later asked whether another list draws the
 * same, without keeping the bitmaps alive. The last tests cover the null renderer's answers and
 * the redraw counters.
 */
#include "render/command_list.hpp"

#include <gtest/gtest.h>

#include "render/backend.hpp"

namespace pennon_render::command_list_test {
namespace {

class TestBitmap final : public BitmapHandleImpl {};

// Sets just the x offset, in twips, so at(10) and at(11) are one twip apart and otherwise alike.
Transform at(int x) {
    Transform t;
    t.matrix.tx = swf::Twips{x};
    return t;
}

CommandList one_bitmap(const BitmapHandle& b, const Transform& t) {
    CommandList l;
    l.render_bitmap(b, t, true, PixelSnapping::Auto, PixelRegion{0, 0, 4, 4});
    return l;
}

TEST(CommandList, EmptyListHashesItsLengthOnly) {
    std::uint64_t want = kFnvOffset;
    // An empty list feeds in its 64-bit length, eight zero bytes. Xor with 0 changes nothing, so
    // each round is one wrapping multiplication by the FNV prime.
    for (int i = 0; i < 8; ++i) want = (want ^ 0) * 0x100000001b3ull;
    EXPECT_EQ(CommandList{}.hash(), want);
    EXPECT_EQ(CommandList{}, CommandList{});
}

TEST(CommandList, ColourTransformIsComparedNotHashed) {
    BitmapHandle b = std::make_shared<TestBitmap>();
    Transform t1 = at(10), t2 = at(10);
    t2.color_transform.r_add = 5;
    CommandList a = one_bitmap(b, t1), c = one_bitmap(b, t2);
    // The lists differ in r_add yet hash alike, so a hash match has to be confirmed with == before
    // a drawing is taken as unchanged.
    EXPECT_EQ(a.hash(), c.hash());
    EXPECT_FALSE(a == c);
    EXPECT_TRUE(a == one_bitmap(b, t1));
    EXPECT_NE(a.hash(), one_bitmap(b, at(11)).hash());
}

TEST(CommandList, NegativeZeroHashesAndComparesAsZero) {
    Matrix m1, m2;
    m1.b = 0.0f;
    // 0.0f and -0.0f compare equal but differ in the sign bit. Hashing the raw bits would give
    // equal lists different hashes.
    m2.b = -0.0f;
    CommandList a, b;
    a.draw_rect(swf::Color{1, 2, 3, 4}, m1);
    b.draw_rect(swf::Color{1, 2, 3, 4}, m2);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_TRUE(a == b);
}

TEST(CommandList, Stage3DNeverEqual) {
    CommandList a;
    a.render_stage3d(std::make_shared<TestBitmap>(), Transform{});
    // Equality isn't reflexive here: a list with a Stage3D command differs even from itself, so a
    // same-address shortcut in == would break this.
    EXPECT_FALSE(a == a);
    WeakCommandList w(a.commands());
    EXPECT_FALSE(w.draws_same_as(a.commands()));
}

TEST(CommandList, ShaderBlendNeverMatches) {
    // Both shader lists share this one pointer, so the mismatch below doesn't come from differing
    // shaders.
    auto shader = std::make_shared<pennon_pixel_bender::ParsedShader>(pennon_pixel_bender::PixelBenderShader{});
    auto make = [&](bool with_shader) {
        CommandList inner;
        inner.draw_rect(swf::Color{1, 1, 1, 1}, Matrix{});
        CommandList outer;
        RenderBlendMode mode;
        mode.builtin = BlendMode::Multiply;
        if (with_shader) mode.shader = shader;
        outer.blend(std::move(inner), mode, {});
        return outer;
    };
    EXPECT_FALSE(make(true) == make(true));
    EXPECT_TRUE(make(false) == make(false));
    CommandList s = make(true);
    EXPECT_FALSE(WeakCommandList(s.commands()).draws_same_as(s.commands()));
    CommandList p = make(false);
    EXPECT_TRUE(WeakCommandList(p.commands()).draws_same_as(p.commands()));
    EXPECT_EQ(make(true).hash(), make(false).hash());  // the mode isn't hashed
}

// The freed bitmap's address may well be handed to the next bitmap; ids never are.
TEST(WeakCommandList, FreedBitmapIsNotMistakenForANewOne) {
    int mistaken = 0;
    // Whether the allocator hands the same address back is up to chance, hence the 50 rounds.
    for (int round = 0; round < 50; ++round) {
        auto* raw = new TestBitmap();
        BitmapHandle old(raw);  // object and control block apart, so the object is freed at once
        CommandList list = one_bitmap(old, at(0));
        WeakCommandList weak(list.commands());
        // Take the hash while the list is filled; the next two lines drop both owners of the
        // bitmap, the list and old.
        std::uint64_t old_hash = list.hash();
        list = CommandList{};
        old.reset();
        BitmapHandle fresh(new TestBitmap());
        CommandList next = one_bitmap(fresh, at(0));
        if (fresh.get() == static_cast<BitmapHandleImpl*>(raw)) {
            // The very case: same address.
            EXPECT_NE(next.hash(), old_hash);
        }
        mistaken += weak.draws_same_as(next.commands()) ? 1 : 0;
    }
    EXPECT_EQ(mistaken, 0);
}

TEST(WeakCommandList, MatchesWhatDrawsTheSameWithoutKeepingItAlive) {
    BitmapHandle b = std::make_shared<TestBitmap>();
    std::weak_ptr<BitmapHandleImpl> watch = b;
    CommandList list = one_bitmap(b, at(3));
    list.push_mask();
    list.draw_rect(swf::Color{9, 9, 9, 9}, Matrix{});
    list.activate_mask();
    WeakCommandList weak(list.commands());
    EXPECT_TRUE(weak.draws_same_as(list.commands()));
    CommandList moved = one_bitmap(b, at(4));
    EXPECT_FALSE(weak.draws_same_as(moved.commands()));
    list = CommandList{};
    moved = CommandList{};
    // Both lists are empty by now, so b is the last owner. weak is still in scope, and expiry
    // shows that it holds no strong reference.
    b.reset();
    EXPECT_TRUE(watch.expired());
}

// Thirteen calls go in and eight commands come out. The second push_mask raises the maskers in
// progress to 2; that push, its rect and its activate, deactivate and pop are dropped. Drawing is
// recorded again once the inner activate_mask brings the count back to 1, before the inner pop.
TEST(CommandList, MaskRecordingRules) {
    CommandList l;
    l.push_mask();  // outer mask starts
    l.draw_rect(swf::Color{}, Matrix{});
    l.push_mask();  // a mask inside the mask's drawing: not recorded
    l.draw_rect(swf::Color{}, Matrix{});
    l.activate_mask();
    l.draw_rect(swf::Color{}, Matrix{});  // maskers back at 1: recorded
    l.deactivate_mask();
    l.pop_mask();
    l.activate_mask();
    l.draw_line(swf::Color{}, Matrix{});
    l.deactivate_mask();
    l.draw_rect(swf::Color{}, Matrix{});
    l.pop_mask();
    std::vector<std::size_t> kinds;
    // index() is the type's position in the variant, so reordering the alternatives changes the
    // numbers expected below.
    for (const auto& c : l.commands()) kinds.push_back(c.index());
    // PushMask, rect, rect, ActivateMask, line, DeactivateMask, rect, PopMask
    EXPECT_EQ(kinds, (std::vector<std::size_t>{7, 4, 4, 8, 5, 9, 4, 10}));
    EXPECT_EQ(l.masks(), 0u);
    EXPECT_EQ(l.maskers_in_progress(), 0u);
}

// Logs calls in order. Nested lists are logged by size and not executed, so their own commands
// don't appear.
struct Recorder final : CommandHandler {
    std::vector<std::string> calls;
    void render_bitmap(BitmapHandle, const Transform&, bool, PixelSnapping, PixelRegion) override {
        calls.push_back("bitmap");
    }
    void render_stage3d(BitmapHandle, const Transform&) override { calls.push_back("stage3d"); }
    void render_shape(ShapeHandle, const Transform&) override { calls.push_back("shape"); }
    void render_alpha_mask(CommandList a, CommandList b) override {
        calls.push_back("alpha " + std::to_string(a.commands().size()) + "/" + std::to_string(b.commands().size()));
    }
    void draw_rect(swf::Color, const Matrix&) override { calls.push_back("rect"); }
    void draw_line(swf::Color, const Matrix&) override { calls.push_back("line"); }
    void draw_line_rect(swf::Color, const Matrix&) override { calls.push_back("linerect"); }
    void push_mask() override { calls.push_back("push"); }
    void activate_mask() override { calls.push_back("activate"); }
    void deactivate_mask() override { calls.push_back("deactivate"); }
    void pop_mask() override { calls.push_back("pop"); }
    void blend(CommandList c, RenderBlendMode, swf::Rectangle<swf::Twips>) override {
        calls.push_back("blend " + std::to_string(c.commands().size()));
    }
};

TEST(CommandList, ExecuteAndVisitNested) {
    BitmapHandle b1 = std::make_shared<TestBitmap>(), b2 = std::make_shared<TestBitmap>();
    ShapeHandle s = std::make_shared<NullShapeHandle>();
    CommandList maskee = one_bitmap(b1, at(0));
    CommandList mask;
    mask.render_shape(s, Transform{});
    CommandList group = one_bitmap(b2, at(0));
    CommandList l;
    l.render_alpha_mask(std::move(maskee), std::move(mask));
    l.blend(std::move(group), RenderBlendMode{}, {});
    l.draw_line_rect(swf::Color{}, Matrix{});
    std::vector<std::uint64_t> seen;
    // The walk enters nested lists in order: maskee, mask, then the blend group. The line rect has
    // no handle and adds nothing.
    l.for_each_drawn([&](const BitmapHandle& b) { seen.push_back(b->id()); },
                     [&](const ShapeHandle& sh) { seen.push_back(sh->id()); });
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{b1->id(), s->id(), b2->id()}));
    CommandList copy = l;  // deep copy, shared handles
    EXPECT_TRUE(copy == l);
    Recorder r;
    // execute consumes the list, so the visit and the copy come before it.
    std::move(l).execute(r);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"alpha 1/1", "blend 1", "linerect"}));
}

TEST(NullRenderer, AnswersAsDocumented) {
    NullRenderer n(ViewportSize{640, 480, 1.0});
    EXPECT_EQ(n.viewport_dimensions().width, 640u);
    auto bmp = n.register_bitmap(Bitmap{});
    ASSERT_TRUE(bmp);
    EXPECT_EQ((*bmp)->content().kind, ContentState::Kind::Unknown);
    EXPECT_FALSE((*bmp)->is_lost());
    EXPECT_FALSE((*bmp)->needs_remaking());
    NullBitmapSource src;
    ShapeHandle sh = n.register_shape_with_scale(DistilledShape{}, src, 3.0f);
    EXPECT_FALSE(sh->is_missing_bitmaps() || sh->needs_remaking() || sh->is_fixed());
    EXPECT_EQ(n.cache_texture_cost(0, 100), 0u);
    // The product is 17,179,344,900, which would wrap if worked out in 32 bits.
    EXPECT_EQ(n.cache_texture_cost(65535, 65535), 65535ull * 65535ull * 4ull);
    EXPECT_TRUE(n.draws_meshes());
    EXPECT_FALSE(n.is_offscreen_supported());
    EXPECT_EQ(n.debug_info(), "Renderer: Null");
    auto ctx = n.create_context3d(Stage3DProfile::Baseline);
    ASSERT_FALSE(ctx);
    EXPECT_EQ(ctx.error().display(), "Not yet implemented: createContext3D");
    EXPECT_FALSE(n.resolve_sync_handle(nullptr, {}));
}

TEST(RedrawStats, CountInvalidated) {
    RedrawStats s;
    s.count_invalidated(0);
    EXPECT_EQ(s.invalidated, 1u);
    // Bits 0, 13, 14 and 15 are set, but invalidated rises by one per call, not per bit, and bits
    // 14 and 15 add to no reason.
    s.count_invalidated((1u << 14) | (1u << 15) | 1u | (1u << 13));
    EXPECT_EQ(s.invalidated, 2u);
    EXPECT_EQ(s.reasons[0], 1u);
    EXPECT_EQ(s.reasons[13], 1u);
    std::uint64_t sum = 0;
    for (auto r : s.reasons) sum += r;
    EXPECT_EQ(sum, 2u);
}

}  // namespace
}  // namespace pennon_render::command_list_test
