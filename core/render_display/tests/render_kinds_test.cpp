// The leaf kinds drawn into command lists: shape meshes per drawing scale,
// morph frames, bitmaps and video frames by their handles, the textures of a
// frame by id, and the release pass.
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <variant>

#include "core/bitmap/bitmap_data.hpp"
#include "core/display/bitmap_object.hpp"
#include "core/display/ops.hpp"
#include "core/render_display/render_data.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/render_display/render_kinds.hpp"
#include "core/timeline/morph_shape_object.hpp"
#include "core/timeline/tests/harness.hpp"
#include "swf/read.hpp"
#include "testlib/logs/log_lines.hpp"

namespace render_kinds_test {

namespace {

using pennon::testing::LogLines;
using pennon_display::DisplayObject;
using pennon_timeline::testing::TimelinePlayer;
namespace pr = pennon_render;
namespace rd = pennon_render_display;

// Carries nothing: these tests count meshes and compare scales, and do not need to know which
// shape a handle draws.
class Mesh final : public pr::ShapeHandleImpl {
public:
    bool is_missing_bitmaps() const override { return false; }
    bool needs_remaking() const override { return false; }
    bool is_fixed() const override { return false; }
};

// Counts registrations with the scale each was made for.
class ScaleRenderer final : public pr::NullRenderer {
public:
    ScaleRenderer() : NullRenderer({400, 400, 1.0}) {}
    // Keeps the scales in the order the meshes were made, so the vector gives both how many there
    // were and when a new scale was needed.
    pr::ShapeHandle register_shape_with_scale(const pr::DistilledShape&, pr::BitmapSource&, float scale) override {
        scales.push_back(scale);
        return std::make_shared<Mesh>();
    }
    std::vector<float> scales;
};

swfbuild::ShapeBuilder square(std::uint16_t id, std::int32_t side) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, side, 0, side});
    auto f = s.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    s.move_to(0, 0).fill1(f).line_to(side, 0).line_to(0, side).line_to(-side, 0).line_to(0, -side);
    return s;
}

// Every child goes to the origin; tests that need another place or size set a matrix on the object
// or the root afterwards.
swfbuild::Place at(std::uint16_t depth, std::uint16_t id) {
    swfbuild::Place p;
    p.depth = depth;
    p.id = id;
    p.matrix = swfbuild::Matrix::translate(0, 0);
    return p;
}

// Returns the command list from build_frame without submitting it, so a renderer that ignores
// submissions is enough. The list is moved out of the callback through out, since the update
// context exists only inside run.
pr::CommandList frame_of(TimelinePlayer& player, pr::RenderBackend& renderer, const rd::FrameInput& input = {}) {
    pr::CommandList out;
    player.run([&](pennon_core::UpdateContext& ctx) {
        out = rd::build_frame(*pennon_display::stage_of(ctx), renderer, input);
    });
    return out;
}

// Replaces the root's whole matrix instead of multiplying it, so the scales of successive steps do
// not build up.
void scale_root(TimelinePlayer& player, float s) {
    pr::Matrix m;
    m.a = s;
    m.d = s;
    pennon_display::set_matrix(player.root(), m);
}

TEST(RenderKinds, ShapeMeshesAreMadePerDrawingScaleAndShared) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1, 200));
    mb.place(at(1, 1)).place(at(2, 1)).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    ScaleRenderer renderer;
    // Made before the first frame, so that the line about the first mesh is caught as well.
    LogLines log("pennon_core::display_object::graphic", LogLines::AllLevels);
    struct Step {
        float scale;
        std::size_t registered;
    };
    // Two instances share each mesh; 1.01 and 1.9 reuse the mesh at 1; 2.5 is too far.
    const Step steps[] = {{1.0f, 1}, {1.01f, 1}, {1.0f, 1}, {1.9f, 1}, {2.5f, 2}, {1.0f, 2}};
    std::uint32_t n = 0;
    // The expected counts are running totals. The last step goes back to 1.0 and the total stays
    // at 2, which shows that making the mesh for 2.5 did not throw away the one for 1.0.
    for (const auto& s : steps) {
        scale_root(player, s.scale);
        rd::FrameInput input;
        input.render_number = ++n;
        const auto list = frame_of(player, renderer, input);
        // Both instances are drawn in each frame, whether or not a mesh had to be made for it.
        EXPECT_EQ(list.commands().size(), 2u);
        EXPECT_EQ(renderer.scales.size(), s.registered) << s.scale;
    }
    EXPECT_EQ(renderer.scales, (std::vector<float>{1.0f, 2.5f}));
    // cache_size is the number of meshes held before the new one is added, hence 0 and then 1.
    EXPECT_EQ(log.starting("Graphic id=1 retessellated"),
              (std::vector<std::string>{"Graphic id=1 retessellated: new_scale=1.00, cache_size=0",
                                        "Graphic id=1 retessellated: new_scale=2.50, cache_size=1"}));
}

// A shape with no edges must not even be registered, so both the commands and the scales stay
// empty.
TEST(RenderKinds, EmptyShapeDrawsNothing) {
    swfbuild::MovieBuilder mb(8);
    swfbuild::ShapeBuilder empty(1, 1);
    empty.bounds({0, 0, 0, 0});
    mb.define_shape(empty);
    mb.place(at(1, 1)).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    ScaleRenderer renderer;
    EXPECT_TRUE(frame_of(player, renderer).commands().empty());
    EXPECT_TRUE(renderer.scales.empty());
}

// Builds a morph from a square 100 twips wide to a rectangle 200 wide, with the height unchanged.
// The tag body is made and read back here, so the shared data comes from the same reader a movie
// would use.
std::shared_ptr<pennon_timeline::MorphShapeShared> widening(std::uint16_t id) {
    swfbuild::MorphShapeBuilder b(2, id);
    b.bounds({0, 100, 0, 100}, {0, 200, 0, 100});
    auto fill = b.fill(swfbuild::Fill::solid({0, 0, 255, 255}), swfbuild::Fill::solid({0, 0, 255, 255}));
    b.start_edges().move_to(0, 0).fill1(fill).line_to(100, 0).line_to(0, 100).line_to(-100, 0).line_to(0, -100);
    // The end outline has as many edges as the start, in the same order, because a morph pairs
    // them one by one. It names no fill: the styles belong to the start edges.
    b.end_edges().move_to(0, 0).line_to(200, 0).line_to(0, 100).line_to(-200, 0).line_to(0, -100);
    auto body = b.body();
    swf::read::Reader r(body, 10);
    return pennon_timeline::MorphShapeShared::from_tag(r.read_define_morph_shape(2).value());
}

TEST(RenderKinds, MorphShapesDrawTheirRatioFrameEvenOffScreen) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame();
    TimelinePlayer player(mb);
    player.tick();
    // The test keeps its own share of the data so it can look at frames and meshes after drawing.
    auto shared = widening(4);
    player.run([&](pennon_core::UpdateContext& ctx) {
        auto morph = pennon_timeline::make_morph_shape(ctx.mc, player.root().base().movie, shared);
        pennon_display::replace_at_depth(ctx, player.root(), morph, 1);
        // The ratio runs from 0 to 65535, so 32768 is about halfway, where the shape is close to
        // 150 twips wide.
        pennon_timeline::set_morph_ratio(morph, 32768);
        pr::Matrix far;
        // 200000 twips are 10000 pixels, far to the left of the 400-pixel view. A walk that
        // skipped objects outside the view would give no command here.
        far.tx = swf::Twips{-200000};
        pennon_display::set_matrix(morph, far);
    });
    ScaleRenderer renderer;
    rd::RenderData data;
    rd::FrameInput input;
    input.render_data = &data;
    // The same RenderData serves both frames, as the release passes below look at what was drawn
    // across them.
    for (std::uint32_t n = 1; n <= 2; ++n) {
        input.render_number = n;
        const auto list = frame_of(player, renderer, input);
        ASSERT_EQ(list.commands().size(), 1u);
        EXPECT_EQ(std::get<pr::cmd::RenderShape>(list.commands()[0]).transform.matrix.tx.get(), -200000);
    }
    // The second frame reuses the mesh of the first, because neither the ratio nor the scale
    // changed.
    EXPECT_EQ(renderer.scales.size(), 1u);
    ASSERT_NE(shared->find_frame(32768), nullptr);
    EXPECT_EQ(shared->find_frame(32768)->meshes.size(), 1u);
    // Drawn since the last pass: kept; then not drawn: let go.
    EXPECT_EQ(data.release_unused(), 0u);
    // The pass before this one used up the mark left by drawing. With no frame drawn in between,
    // this pass finds the mesh unused and counts it.
    EXPECT_EQ(data.release_unused(), 1u);
    // Only the meshes go; the frame for this ratio is still found, so it can be dereferenced here.
    EXPECT_TRUE(shared->find_frame(32768)->meshes.empty());
}

TEST(RenderKinds, ReleasePassLetsGoOfShapesNotDrawnSinceTheLast) {
    swfbuild::MovieBuilder mb(8);
    mb.define_shape(square(1, 200));
    mb.place(at(1, 1)).show_frame();
    TimelinePlayer player(mb);
    player.tick();
    ScaleRenderer renderer;
    rd::RenderData data;
    rd::FrameInput input;
    input.render_data = &data;
    std::shared_ptr<const pennon_display::GraphicShared> shape;
    player.run([&](pennon_core::UpdateContext&) {
        const auto* c = pennon_display::container_of(player.root());
        // Takes a share of the character's data from the first child, so its meshes can be checked
        // from outside the update context.
        shape = c->render_list_ref().front().as<pennon_display::GraphicRecord>()->shared;
    });
    frame_of(player, renderer, input);
    EXPECT_EQ(data.listed(), 1u);
    EXPECT_EQ(data.release_unused(), 0u);
    // Drawing between two passes is what keeps a mesh. Without this frame the next pass would
    // already return 1.
    frame_of(player, renderer, input);
    EXPECT_EQ(data.release_unused(), 0u);
    EXPECT_EQ(shape->meshes.size(), 1u);
    EXPECT_EQ(data.release_unused(), 1u);
    EXPECT_TRUE(shape->meshes.empty());
    // A shape that was let go also leaves the list, so later passes have nothing to visit for it.
    EXPECT_EQ(data.listed(), 0u);
    // Drawn again: made again.
    frame_of(player, renderer, input);
    // The total is 2 because the vector also counts the released mesh. Letting go costs a new
    // registration on the next draw but does not stop the shape from being drawn.
    EXPECT_EQ(renderer.scales.size(), 2u);
}

TEST(RenderKinds, BitmapsDrawTheirWholeTexture) {
    swfbuild::MovieBuilder mb(8);
    mb.show_frame();
    TimelinePlayer player(mb);
    player.tick();
    // The sides differ, so a region with width and height swapped would fail below.
    auto pixels = pennon_bitmap::BitmapData::try_new(4, 3, true, 0xff00ff00u);
    auto gone = pennon_bitmap::BitmapData::try_new(5, 5, true, 0xff00ff00u);
    ASSERT_TRUE(pixels && gone);
    // Disposed before an object is made from it, so the second bitmap has no pixels at any time it
    // could be drawn.
    gone->raw().dispose();
    player.run([&](pennon_core::UpdateContext& ctx) {
        const auto movie = player.root().base().movie;
        auto a = pennon_display::new_bitmap_with_bitmap_data(ctx.mc, 0, *pixels, true, movie);
        auto b = pennon_display::new_bitmap_with_bitmap_data(ctx.mc, 0, *gone, true, movie);
        pennon_display::replace_at_depth(ctx, player.root(), a, 1);
        pennon_display::replace_at_depth(ctx, player.root(), b, 2);
    });
    pr::NullRenderer renderer({100, 100});
    const auto list = frame_of(player, renderer);
    ASSERT_EQ(list.commands().size(), 1u);  // the disposed bitmap draws nothing
    const auto& drawn = std::get<pr::cmd::RenderBitmap>(list.commands()[0]);
    // The command must carry the very texture the pixel data holds, not a copy, and its region is
    // the full 4 by 3 pixels.
    EXPECT_EQ(drawn.bitmap, pixels->raw().texture());
    EXPECT_EQ(drawn.region.x_max, 4u);
    EXPECT_EQ(drawn.region.y_max, 3u);
    EXPECT_TRUE(drawn.smoothing);
}

TEST(RenderKinds, VideoFramesStretchOverTheDisplaySizeAndNeverDivideByZero) {
    pr::NullRenderer renderer({100, 100});
    auto handle = std::make_shared<pr::NullBitmapHandle>();
    struct Case {
        std::uint32_t frame_w, frame_h;
        bool drawn;
        float a, d;
    };
    // The display size is 160 by 120, and the scale is that size divided by the frame's: 160 / 320
    // = 0.5, and 120 / 60 = 2. A frame with either side zero has no such scale and must add no
    // command.
    const Case cases[] = {{320, 240, true, 0.5f, 0.5f},
                          {160, 60, true, 1.0f, 2.0f},
                          {0, 240, false, 0, 0},
                          {320, 0, false, 0, 0},
                          {0, 0, false, 0, 0}};
    for (const auto& c : cases) {
        // A new context for each case starts with an empty command list, so the size check counts
        // this case alone.
        rd::RenderContext ctx(renderer);
        rd::VideoDrawState state;
        rd::draw_video_frame(ctx, rd::VideoFrame{handle, c.frame_w, c.frame_h}, 160, 120, true, true, state);
        ASSERT_EQ(ctx.commands.commands().size(), c.drawn ? 1u : 0u) << c.frame_w << "x" << c.frame_h;
        if (!c.drawn) continue;
        const auto& cmd = std::get<pr::cmd::RenderBitmap>(ctx.commands.commands()[0]);
        // Exact comparison of floats works because 0.5, 1 and 2 have exact binary forms.
        EXPECT_EQ(cmd.transform.matrix.a, c.a);
        EXPECT_EQ(cmd.transform.matrix.d, c.d);
        // The region is in pixels of the frame, not of the display; the stretching is done by the
        // matrix alone.
        EXPECT_EQ(cmd.region.x_max, c.frame_w);
        EXPECT_EQ(cmd.region.y_max, c.frame_h);
        EXPECT_EQ(cmd.pixel_snapping, pr::PixelSnapping::Never);
    }
}

TEST(RenderKinds, AMissingVideoFrameIsSaidOncePerVideoUntilItHasOne) {
    pr::NullRenderer renderer({100, 100});
    LogLines log("pennon_core::display_object::video");
    // Each state belongs to one video and remembers between draws whether the message was given.
    // Sharing one between two videos would silence the second.
    rd::VideoDrawState first, second;
    const rd::VideoFrame frame{std::make_shared<pr::NullBitmapHandle>(), 8, 8};
    // The context is new on each call, so only state carries anything over from one draw to the
    // next.
    auto draw = [&](rd::VideoDrawState& state, std::optional<rd::VideoFrame> f, bool expects = true) {
        rd::RenderContext ctx(renderer);
        rd::draw_video_frame(ctx, f, 8, 8, false, expects, state);
    };
    for (int i = 0; i < 3; ++i) draw(first, std::nullopt);
    EXPECT_EQ(log.lines().size(), 1u);
    draw(second, std::nullopt);  // another video says it too
    EXPECT_EQ(log.lines().size(), 2u);
    // Drawing a real frame makes the message possible again. Of the two empty draws that follow,
    // just the first one logs.
    draw(first, frame);
    draw(first, std::nullopt);  // lost its frame again
    draw(first, std::nullopt);
    // A SWF stream without a codec never says it.
    rd::VideoDrawState silent;
    draw(silent, std::nullopt, false);
    // The three lines are one for the first video, one for the second and one after the first lost
    // its frame. The silent video adds none.
    EXPECT_EQ(log.lines(), std::vector<std::string>(3, "Video has no decoded frame to render."));
}

TEST(RenderKinds, DrawnTexturesKnowATextureByIdNotByAddress) {
    // Room for one texture, used twice, so that two different textures are sure to have the same
    // address. With ordinary allocation that would be left to chance.
    alignas(pr::NullBitmapHandle) unsigned char storage[sizeof(pr::NullBitmapHandle)];
    auto in_place = [&] {
        // The deleter ends the object's life but frees nothing, because the memory is the local
        // array. The default deleter would try to free it.
        return pr::BitmapHandle(new (storage) pr::NullBitmapHandle,
                                [](pr::BitmapHandleImpl* h) { h->~BitmapHandleImpl(); });
    };
    rd::DrawnTextures drawn;
    auto old_texture = in_place();
    drawn.insert(old_texture);
    EXPECT_TRUE(drawn.contains(old_texture));
    const void* address = old_texture.get();
    // The first texture must be gone before the second is built, as both use the same bytes. The
    // address is saved beforehand for the comparison.
    old_texture.reset();
    auto new_texture = in_place();
    // Checks the setup itself: if the addresses differed, the next expectation would prove nothing
    // about how a texture is recognised.
    ASSERT_EQ(static_cast<const void*>(new_texture.get()), address);
    EXPECT_FALSE(drawn.contains(new_texture));
    drawn.clear();
    EXPECT_EQ(drawn.size(), 0u);
}

}  // namespace

}  // namespace render_kinds_test
