// Shape registration, the drain that tessellates on the work pool and uploads
// into the mesh pools, and what happens when memory or a worker fails.
#include "base/tests/capture.hpp"
#include "bench/common/scene_swf.hpp"
#include "render/gpu/active_frame.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/gpu_texture.hpp"
#include "render/gpu/mesh.hpp"
#include "render/gpu/picture_target.hpp"
#include "render/gpu/shape_queue.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

#include <deque>
#include <map>

namespace pennon_render_gpu::shapes_test {
namespace {

using namespace pennon_render;
using Backend = GpuRenderBackend<PictureTarget>;
namespace scene = bench_scene::swf_shapes;
namespace bs = bench_scene;
namespace st = swf::types;

// Shapes drawn from their triangles (not from the glyph atlas): the meshes are what is tested.
std::unique_ptr<Backend> make_backend() {
    // Null when the descriptors or the backend can't be made. The environment passed in turns the
    // glyph atlas off; small shapes could otherwise be drawn without the meshes these tests
    // inspect.
    auto d = testing::open_descriptors();
    if (!d) return nullptr;
    auto made = Backend::create(d, PictureTarget(32, 32, pennon_webgpu::TextureFormat::Rgba8Unorm),
                                testing::fake_env({{"PENNON_GLYPH_ATLAS", "0"}}));
    return made ? std::move(*made) : nullptr;
}

// A source that counts its questions; ids it has no handle for may still have a size.
class CountingSource final : public BitmapSource {
public:
    std::map<std::uint16_t, BitmapHandle> handles;
    std::map<std::uint16_t, BitmapExtent> sizes;
    std::map<std::uint16_t, int> handle_asks;
    // Sizes are kept apart from handles so that a test can describe a bitmap whose size is known
    // but which can't be supplied.
    std::optional<BitmapExtent> bitmap_size(std::uint16_t id) override {
        auto it = sizes.find(id);
        if (it == sizes.end()) return std::nullopt;
        return it->second;
    }
    std::optional<BitmapHandle> bitmap_handle(std::uint16_t id, BitmapBackend&) override {
        // Counted before the lookup, so questions about unknown ids count as well. The map starts
        // a new id at zero.
        ++handle_asks[id];
        auto it = handles.find(id);
        if (it == handles.end()) return std::nullopt;
        return it->second;
    }
};

bs::BezPath square(double x, double y, double s) {
    bs::BezPath p;
    p.move_to({x, y});
    p.line_to({x + s, y});
    p.line_to({x + s, y + s});
    p.line_to({x, y + s});
    p.close_path();
    return p;
}

// A shape of one path per fill style given.
DistilledShape shape_of(const std::vector<const st::FillStyle*>& fills, std::uint16_t id = 7) {
    // Builds each path as a shape of its own and moves its first path over. The squares are 4 wide
    // and start 2 apart, so neighbours overlap. The paths are given the addresses of the fills, so
    // the styles should outlive the shape.
    DistilledShape s;
    for (std::size_t i = 0; i < fills.size(); ++i) {
        auto one = scene::shape_of(square(2.0 * i, 1, 4), fills[i], nullptr, 0);
        s.paths.push_back(std::move(one.paths[0]));
        s.shape_bounds = one.shape_bounds;
    }
    s.id = id;
    return s;
}

st::FillStyle bitmap_fill(std::uint16_t id) {
    st::BitmapFill b;
    b.id = id;
    // A scale of 20 in 16.16 fixed point: one bitmap pixel covers 20 twips, which is one pixel on
    // the stage.
    b.matrix.a = b.matrix.d = st::Fixed16::from_bits(20 << 16);
    return st::FillStyle(b);
}

TEST(Shapes, RegistrationAsksEachBitmapOnceAndNotesMissingOnes) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    auto texture = b->register_bitmap(Bitmap::make(4, 4, BitmapFormat::Rgba, std::vector<std::uint8_t>(64, 255)));
    ASSERT_TRUE(texture);
    const st::FillStyle red(swf::Color{255, 0, 0, 255}), one = bitmap_fill(1), two = bitmap_fill(2),
                                                         three = bitmap_fill(3);
    struct Row {
        const char* name;
        std::vector<const st::FillStyle*> fills;
        bool missing, single;
        std::size_t bitmaps;
    };
    // A bitmap is noted as missing only when its size is known but no handle comes: id 2 has a
    // size alone and is noted, id 3 has neither and is not. Three fills of one bitmap share a
    // single entry, yet the shape no longer counts as a single fill.
    const Row rows[] = {
        {"no bitmap fills", {&red}, false, true, 0},
        {"one bitmap three times", {&one, &one, &one}, false, false, 1},
        {"no handle but a size", {&two}, true, true, 0},
        {"neither handle nor size", {&three}, false, true, 0},
    };
    for (const Row& row : rows) {
        // A new source for each row, so the question counts start from zero. The backend is
        // shared, which is why the pending count is compared with its value before the row.
        CountingSource source;
        source.handles[1] = *texture;
        source.sizes[1] = {4, 4};
        source.sizes[2] = {4, 4};
        const std::size_t before = b->pending_shapes();
        auto handle = b->register_shape(shape_of(row.fills), source);
        auto* m = dynamic_cast<mesh::Mesh*>(handle.get());
        ASSERT_TRUE(m) << row.name;
        EXPECT_EQ(m->missing_bitmaps, row.missing) << row.name;
        EXPECT_EQ(m->single_fill, row.single) << row.name;
        EXPECT_EQ(m->bitmaps.size(), row.bitmaps) << row.name;
        // Registration only queues the shape. Buffers and bounds stay empty until the drain has
        // tessellated it.
        EXPECT_FALSE(m->buffers || m->vertex_bounds || m->stroke_reach) << row.name;
        EXPECT_EQ(b->pending_shapes(), before + 1) << row.name;
        if (row.bitmaps) {
            EXPECT_EQ(source.handle_asks[1], 1) << row.name;
        }
    }
}

TEST(Shapes, TheDrainUploadsLiveShapesInOrderAndSkipsDroppedOnes) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    const st::FillStyle red(swf::Color{255, 0, 0, 255});
    NullBitmapSource none;
    std::vector<ShapeHandle> kept;
    for (int i = 0; i < 10; ++i) kept.push_back(b->register_shape(shape_of({&red}, i), none));
    auto dropped = b->register_shape(shape_of({&red}), none);
    // Watches the dropped shape without owning it, so the test can tell whether the queue keeps it
    // alive.
    std::weak_ptr<ShapeHandleImpl> watch = dropped;
    dropped.reset();
    // Taken before the drain, so that the last check can show that all ten small shapes went into
    // one new chunk.
    const auto chunks = b->active_frame().geometry_pool->chunk_count();
    b->tessellate_pending_shapes();
    EXPECT_EQ(b->pending_shapes(), 0u);
    EXPECT_EQ(b->left_out_shapes(), 0u);
    EXPECT_TRUE(watch.expired());
    std::uint64_t last = 0;
    for (const auto& h : kept) {
        auto& m = dynamic_cast<mesh::Mesh&>(*h);
        ASSERT_TRUE(m.buffers && m.buffers->geometry);
        ASSERT_EQ(m.buffers->draws.size(), 1u);
        // One colour fill: its 20-byte vertices, then its indices at once.
        const auto& draw = m.buffers->draws[0];
        EXPECT_EQ(draw.vertex_start, m.buffers->geometry->start);
        EXPECT_EQ((draw.vertex_end - draw.vertex_start) % 20, 0u);
        EXPECT_EQ(draw.index_start, draw.vertex_end);
        EXPECT_EQ(draw.index_end - draw.index_start, draw.num_indices * 4u);
        // Start offsets can be compared between shapes only because they share that chunk.
        EXPECT_GE(m.buffers->geometry->start, last);  // registration order
        last = m.buffers->geometry->start;
        ASSERT_TRUE(m.vertex_bounds);
        // The square is 4 pixels wide and bounds are in twips: 4 x 20 = 80.
        EXPECT_EQ(m.vertex_bounds->x_max.value - m.vertex_bounds->x_min.value, 80);
    }
    EXPECT_EQ(b->active_frame().geometry_pool->chunk_count(), chunks + 1);
}

// Both sources of room are closed: free space in the existing blocks is used up by filler buffers,
// and new blocks are refused. Shapes that find no room must stay queued as left out, and a later
// drain must pick them up without being registered again.
TEST(Shapes, ShapesLeftOutForLackOfMemoryWaitForRoom) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    const st::FillStyle red(swf::Color{255, 0, 0, 255});
    NullBitmapSource none;
    std::vector<ShapeHandle> kept;
    for (int i = 0; i < 3; ++i) kept.push_back(b->register_shape(shape_of({&red}, i), none));
    // Every block filled, and no new one to be had: no shape's geometry finds room.
    const auto& device = b->descriptors()->device;
    device.fail_next_allocations(1000);
    std::vector<pennon_webgpu::Buffer> held;
    // At most 256 fillers of 4 MiB, 1 GiB in all. The loop normally ends sooner, at the first
    // creation that reports an error.
    for (int i = 0; i < 256; ++i) {
        // The scope catches the expected out-of-memory error here, so that it is returned by the
        // pop below and ends the loop.
        device.push_error_scope(pennon_webgpu::ErrorFilter::OutOfMemory);
        auto buffer = device.create_buffer({"filler", 4u << 20, pennon_webgpu::BufferVertex, false});
        auto error = device.pop_error_scope();
        if (error && *error) break;
        held.push_back(std::move(buffer));
    }
    b->tessellate_pending_shapes();
    EXPECT_TRUE(b->is_short_of_memory());
    EXPECT_EQ(b->left_out_shapes(), 3u);
    for (const auto& h : kept) EXPECT_FALSE(dynamic_cast<mesh::Mesh&>(*h).buffers);
    // A frame is still drawn meanwhile, without them.
    CommandList frame;
    for (const auto& h : kept) frame.render_shape(h, {});
    b->submit_frame({0, 0, 0, 255}, std::move(frame), {});
    EXPECT_EQ(b->frame_number(), 1u);
    // Both steps undo the shortage: the fillers give their space back, and a count of zero cancels
    // whatever refusals are still left of the 1000.
    held.clear();
    device.fail_next_allocations(0);
    b->tessellate_pending_shapes();
    EXPECT_FALSE(b->is_short_of_memory());
    EXPECT_EQ(b->left_out_shapes(), 0u);
    // The same handles now have buffers, so the drain completed the original meshes in place.
    for (const auto& h : kept) EXPECT_TRUE(dynamic_cast<mesh::Mesh&>(*h).buffers);
}

// An exception while one shape is tessellated must not reach the caller or spoil the other shapes.
// The failed shape gets buffers with no draws, unlike one left out for lack of memory, which has
// no buffers and is tried again.
TEST(Shapes, AFailingWorkerGivesOneShapeAnEmptyMesh) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    const st::FillStyle red(swf::Color{255, 0, 0, 255});
    NullBitmapSource none;
    std::vector<ShapeHandle> kept;
    for (std::uint16_t i = 1; i <= 4; ++i) kept.push_back(b->register_shape(shape_of({&red}, i), none));
    // The counter is shared by the whole process, so only its growth is compared.
    const auto before = perf::TESSELLATION_FAILURES.load();
    // Two kinds of exception, an allocation failure for id 2 and a general error for id 3. Ids 1
    // and 4 on either side must come through whole.
    tessellation_hook = [](std::uint16_t id) {
        if (id == 2) throw std::bad_alloc();
        if (id == 3) throw std::runtime_error("broken");
    };
    b->tessellate_pending_shapes();
    // Cleared at once, since the hook is shared and would otherwise act on the shapes of later
    // tests, which use the same ids.
    tessellation_hook = nullptr;
    EXPECT_EQ(perf::TESSELLATION_FAILURES.load() - before, 2u);
    for (std::uint16_t i = 1; i <= 4; ++i) {
        auto& m = dynamic_cast<mesh::Mesh&>(*kept[i - 1]);
        ASSERT_TRUE(m.buffers) << i;
        EXPECT_EQ(m.buffers->draws.empty(), i == 2 || i == 3) << i;
    }
}

// A shape with more gradients than one uniform buffer holds: the draws past the limit
// are left out with a warning, the rest of the shape is drawn.
TEST(Shapes, GradientsPastTheUniformLimitAreLeftOut) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    // A deque because the paths keep the address of each fill: adding at its end leaves earlier
    // elements where they are, while a growing vector could move them.
    std::deque<st::FillStyle> fills;
    DistilledShape s;
    for (int i = 0; i < 7; ++i) {
        const float k = 0.1f * static_cast<float>(i);  // six gradients apart
        fills.push_back(i < 6 ? scene::fill_style(bs::Grad{false, {0, 0}, {32, 0}, 0, {1, k, 0, 1}, {0, 1, k, 1}})
                              : st::FillStyle(swf::Color{0, 0, 255, 255}));
        // Squares 3 pixels wide, one every 4 pixels, from x = 1 to x = 28. The gaps keep each fill
        // separate for the pixel checks at the end.
        auto one = scene::shape_of(square(1 + 4 * i, 1, 3), &fills.back(), nullptr, 0);
        s.paths.push_back(std::move(one.paths[0]));
    }
    // In twips: 640 is the 32 pixel width of the target, and 100 is 5 pixels, enough for squares
    // that end at y = 4.
    s.shape_bounds = s.edge_bounds = {swf::Twips{0}, swf::Twips{640}, swf::Twips{0}, swf::Twips{100}};
    s.id = 9;
    NullBitmapSource none;
    auto shape = b->register_shape(s, none);

    // Uniform blocks 256 bytes apart under a buffer limit of two blocks and a uniform: three
    // gradients fit (the kept draws' geometry does too).
    auto& limits = b->descriptors()->limits;
    // The reference above reaches the backend's own limits, so they are changed for the drain
    // alone and restored before anything is drawn.
    const auto kept_limits = limits;
    // Blocks start at 0, 256 and 512, and the third ends exactly at the limit. A fourth would
    // start at 768 and run past it.
    limits.max_buffer_size = 2 * 256 + kGradientUniformBytes;
    limits.min_uniform_buffer_offset_alignment = 256;
    {
        pennon::testing::ScopedCapture log;
        b->tessellate_pending_shapes();
        limits = kept_limits;
        EXPECT_EQ(log->count_containing("Shape 9 is too big to draw all of"), 1u);
    }
    auto& m = dynamic_cast<mesh::Mesh&>(*shape);
    ASSERT_TRUE(m.buffers);
    // One ramp for each gradient that was kept.
    EXPECT_EQ(m.buffers->ramps.size(), 3u);

    auto target = b->create_empty_texture(32, 32);
    ASSERT_TRUE(target);
    CommandList frame;
    frame.render_shape(shape, {});
    auto sync = b->render_offscreen(*target, std::move(frame), StageQuality::Low, {0, 0, 32, 32});
    std::vector<std::uint8_t> alpha_at_centres;
    auto done = b->resolve_sync_handle(std::move(sync), [&](std::span<const std::uint8_t> rows, std::uint32_t row) {
        // Reads row 2 at x = 2, 6, 10 and so on, each inside its square, and the + 3 picks alpha.
        // For i = 3 that is byte 14 x 4 + 3 = 59 of the row.
        for (int i = 0; i < 7; ++i) alpha_at_centres.push_back(rows[2 * row + (2 + 4 * i) * 4 + 3]);
    });
    ASSERT_TRUE(done);
    // The first three gradients are drawn and the next three left out. The solid fill after them
    // is still drawn, so running out of uniform room drops single draws, not the rest of the
    // shape.
    EXPECT_EQ(alpha_at_centres, (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 255}));
}

TEST(Shapes, GradientRampsFollowTheStops) {
    tessellate::Gradient one;
    // A single stop fills the whole ramp with its colour, before and after its ratio alike.
    one.records = {{100, {10, 20, 30, 40}}};
    auto ramp = gradient_ramp(one);
    for (int j : {0, 100, 255}) EXPECT_EQ(ramp[j * 4 + 1], 20) << j;
    tessellate::Gradient four;
    // Three stops share ratio 10. Entry 11 shows the middle one's red of 100, while entry 12
    // already lies between the last of them, 0 at ratio 10, and 200 at ratio 50.
    four.records = {{10, {0, 0, 0, 255}}, {10, {100, 0, 0, 255}}, {10, {0, 0, 0, 255}}, {50, {200, 0, 0, 255}}};
    ramp = gradient_ramp(four);
    EXPECT_EQ(ramp[11 * 4], 100);
    EXPECT_EQ(ramp[12 * 4], 10);  // 2/40 of the way from 0 to 200
    // Between stops entries round to the nearest value.
    tessellate::Gradient faint;
    // At entry 128 the channels are 128 / 255 of the way: 0.50 gives 1, 1.51 gives 2, and blue
    // gives 128. At entry 40, 0.16 and 0.47 both give 0.
    faint.records = {{0, {0, 0, 0, 255}}, {255, {1, 3, 255, 255}}};
    ramp = gradient_ramp(faint);
    EXPECT_EQ(std::vector<int>(ramp.begin() + 128 * 4, ramp.begin() + 129 * 4), (std::vector<int>{1, 2, 128, 255}));
    EXPECT_EQ(std::vector<int>(ramp.begin() + 40 * 4, ramp.begin() + 41 * 4), (std::vector<int>{0, 0, 40, 255}));
    // With no stops the ramp is still full size, 256 entries of 4 bytes, all transparent black.
    tessellate::Gradient none;
    EXPECT_EQ(gradient_ramp(none), std::vector<std::uint8_t>(1024, 0));
}

// The size of the CPU side's colour table, by the spans between stops and the narrowest.
TEST(Shapes, ColourTableSizesFollowTheCpuSide) {
    // The expected value is the index of the last entry, so 255 means a table of 256. A repeated
    // stop asks for the largest table here, 4095 for {0, 0, 255}, while stops one apart in {0, 1,
    // 255} need only 511.
    struct Case {
        std::vector<std::uint8_t> ratios;
        float last;
    };
    const Case cases[] = {
        {{0, 255}, 255},   {{0, 128, 255}, 511}, {{0, 60, 128, 255}, 1023},
        {{100}, 511},      {{0, 1, 255}, 511},   {{0, 0, 255}, 4095},
        {{40, 200}, 1023}, {{0, 254, 255}, 511}, {{0, 1, 2, 3, 255}, 1023},
    };
    for (const Case& c : cases) {
        std::vector<swf::types::GradientRecord> records;
        // Every stop has the same colour, so only the ratios can make the results differ.
        for (const std::uint8_t r : c.ratios) records.push_back({r, {0, 0, 0, 255}});
        EXPECT_EQ(colour_table_last(records), c.last) << ::testing::PrintToString(c.ratios);
    }
}

TEST(Shapes, VertexBoundsPassOverNaNAndRoundOutward) {
    tessellate::Mesh m;
    // A mesh without draws gives this large minimum rather than 0, so its bounds must not be taken
    // for a real box at the origin.
    EXPECT_EQ(vertex_bounds(m).x_min.value, 0x7FFFFFF);
    m.draws.emplace_back();
    // NaN is passed over for each coordinate, not for the whole vertex: the second one adds
    // nothing to x, but its y of 5.0 still gives the maximum of 5 x 20 = 100. The smallest x is
    // 1.26 x 20 = 25.2, rounded down to 25.
    m.draws[0].vertices = {{1.26f, 2.0f, {}}, {NAN, 5.0f, {}}, {3.0f, 1.0f, {}}};
    const auto r = vertex_bounds(m);
    EXPECT_EQ(r.x_min.value, 25);
    EXPECT_EQ(r.x_max.value, 60);
    EXPECT_EQ(r.y_min.value, 20);
    EXPECT_EQ(r.y_max.value, 100);
}

// A new device set installed after a loss: the shapes registered before it
// and not yet tessellated are gone, the pipeline warm-up starts again there,
// and the first frame is drawn whole.
TEST(Shapes, ANewDeviceSetForgetsPendingShapesAndWarmsUpAgain) {
    auto b = make_backend();
    ASSERT_TRUE(b);
    b->start_warm_up();
    const st::FillStyle red(swf::Color{255, 0, 0, 255});
    NullBitmapSource none;
    // The handle is held to the end, so the queue below is emptied by the new device and not
    // because the shape was dropped.
    auto kept = b->register_shape(shape_of({&red}), none);
    ASSERT_EQ(b->pending_shapes(), 1u);
    b->descriptors()->mark_lost();
    b->submit_frame({0, 0, 0, 255}, CommandList(), {});
    // Taking the report also clears it, so the one seen after the new device is installed must
    // have been raised again.
    EXPECT_TRUE(b->take_dropped_frame());
    EXPECT_EQ(b->pending_shapes(), 1u);  // a lost frame tessellates nothing
    auto fresh = testing::open_descriptors();
    ASSERT_TRUE(fresh);
    // Replaces the descriptors and the target together, since the old picture belongs to the lost
    // device.
    b->use_device(fresh, PictureTarget(32, 32, pennon_webgpu::TextureFormat::Rgba8Unorm));
    EXPECT_EQ(b->pending_shapes(), 0u);
    ASSERT_NE(b->warm_up(), nullptr);
    EXPECT_EQ(b->descriptors(), fresh);
    EXPECT_TRUE(b->take_dropped_frame());
    EXPECT_FALSE(b->take_dropped_frame());  // said once
    // Nothing drawn before exists on the new device, so the next frame can't build on an earlier
    // picture.
    EXPECT_TRUE(b->draw_whole());
}

}  // namespace
}  // namespace pennon_render_gpu::shapes_test
