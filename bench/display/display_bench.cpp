// A stage holding 100 sprites nested in a chain, each with 100 triangle shapes
// (10,000 shapes): point hit tests with the exact shape tests and the bounds
// of the whole tree, beside the anchor: the same shapes' global bounding boxes
// in a flat std::vector, tested and united in one loop. Also the enter-frame
// walk with one flagged shape and with every object flagged.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "gc/arena.hpp"
#include "swf/types/shape.hpp"

namespace {

using namespace pennon_display;

constexpr int kSprites = 100;
constexpr int kShapesPerSprite = 100;

UpdateContext* g_ctx = nullptr;
DisplayObject g_top;
DisplayObject g_deepest_shape;
std::vector<Rect> g_boxes;
Point g_hit_point;   // on a shape in the deepest sprite
Point g_miss_point;  // inside the tree's bounds, on no shape
Point g_flat_point;  // in no box: the anchor scans them all

std::shared_ptr<const GraphicShared> triangle(std::int32_t size) {
    using namespace swf::types;
    Shape s;
    s.version = 1;
    s.shape_bounds = Rect{Twips{0}, Twips{size}, Twips{0}, Twips{size}};
    s.edge_bounds = s.shape_bounds;
    s.styles.fill_styles.push_back(FillStyle(Color::rgb(0, 128, 255)));
    StyleChangeData start;
    start.move_to = swf::types::Point<Twips>{Twips{0}, Twips{0}};
    start.fill_style_1 = 1;
    s.shape.push_back(ShapeRecord(StyleChange{Box<StyleChangeData>(start)}));
    s.shape.push_back(ShapeRecord(StraightEdge{PointDelta<Twips>{Twips{0}, Twips{size}}}));
    s.shape.push_back(ShapeRecord(StraightEdge{PointDelta<Twips>{Twips{size}, Twips{0}}}));
    s.shape.push_back(ShapeRecord(StraightEdge{PointDelta<Twips>{Twips{-size}, Twips{-size}}}));
    return GraphicShared::from_shape(std::move(s));
}

pennon_render::Matrix at(std::int32_t x, std::int32_t y) {
    pennon_render::Matrix m;
    m.tx = swf::Twips{x};
    m.ty = swf::Twips{y};
    return m;
}

void build(UpdateContext& ctx) {
    auto data = pennon_common::tag_utils::SwfMovieData::empty(10, std::nullopt);
    data.header.file_attributes.bits |= swf::FileAttributes::IS_ACTION_SCRIPT_3;
    auto movie = SwfMovie::make(ctx.mc, std::move(data));
    auto stage = *stage_of(ctx);
    auto shape = triangle(400);
    DisplayObject parent = stage;
    for (int s = 0; s < kSprites; ++s) {
        auto sprite = make_object(ctx.mc, Kind::MovieClip, movie);
        insert_at_index(ctx, parent, sprite, container_of(parent)->num_children());
        set_matrix(sprite, at(s == 0 ? 0 : 10, s == 0 ? 0 : 10));
        if (s == 0) g_top = sprite;
        for (int i = 0; i < kShapesPerSprite; ++i) {
            auto g = make_graphic(ctx.mc, movie, shape);
            insert_at_index(ctx, sprite, g, static_cast<std::size_t>(i));
            set_matrix(g, at((i % 10) * 1000, (i / 10) * 1000));
            g_deepest_shape = g;
        }
        parent = sprite;
    }
    // The anchor: every shape's bounding box in stage space.
    std::vector<DisplayObject> todo{g_top};
    while (!todo.empty()) {
        auto o = todo.back();
        todo.pop_back();
        if (o.kind() == Kind::Graphic)
            g_boxes.push_back(bounds_with_transform(o, local_to_global_matrix(o), BoundsMode::Content));
        if (const auto* c = container_of(o))
            for (const auto& child : c->render_list_ref()) todo.push_back(child);
    }
    // The deepest sprite sits at (990, 990) twips: its last shape at (9990, 9990).
    g_hit_point = Point{swf::Twips{9990 + 50}, swf::Twips{9990 + 300}};
    g_miss_point = Point{swf::Twips{9990 + 350}, swf::Twips{9990 + 50}};  // in the box, off the triangle
    g_flat_point = Point{swf::Twips{-100}, swf::Twips{-100}};
}

void BM_TreeHitTestHit(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(hit_test_shape(*g_ctx, g_top, g_hit_point, hit::MOUSE_PICK));
    if (!hit_test_shape(*g_ctx, g_top, g_hit_point, hit::MOUSE_PICK)) state.SkipWithError("expected a hit");
}

void BM_TreeHitTestMiss(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(hit_test_shape(*g_ctx, g_top, g_miss_point, hit::MOUSE_PICK));
    if (hit_test_shape(*g_ctx, g_top, g_miss_point, hit::MOUSE_PICK)) state.SkipWithError("expected no hit");
}

void BM_FlatBoxesHitTest(benchmark::State& state) {
    for (auto _ : state) {
        // The same walk: every box until one holds the point (none does).
        bool hit = false;
        for (const auto& r : g_boxes)
            if (rect_contains(r, g_flat_point)) {
                hit = true;
                break;
            }
        benchmark::DoNotOptimize(hit);
    }
}

void BM_TreeBounds(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(bounds_with_transform(g_top, g_top.base().matrix, BoundsMode::Content));
}

void BM_FlatBoxesBounds(benchmark::State& state) {
    for (auto _ : state) {
        Rect all = invalid_rect();
        for (const auto& r : g_boxes) all = rect_union(all, r);
        benchmark::DoNotOptimize(all);
    }
}

void BM_EnterFrameOneFlagged(benchmark::State& state) {
    for (auto _ : state) {
        set_flag_upwards(g_deepest_shape, flag::HAS_ENTER_WORK);
        run_enter_frame_phase(*g_ctx);
    }
}

void BM_EnterFrameAllFlagged(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<DisplayObject> todo{*stage_of(*g_ctx)};
        while (!todo.empty()) {
            auto o = todo.back();
            todo.pop_back();
            o.base_mut().flags |= flag::HAS_ENTER_WORK;
            if (const auto* c = container_of(o))
                for (const auto& child : c->render_list_ref()) todo.push_back(child);
        }
        run_enter_frame_phase(*g_ctx);
    }
}

BENCHMARK(BM_TreeHitTestHit);
BENCHMARK(BM_TreeHitTestMiss);
BENCHMARK(BM_FlatBoxesHitTest);
BENCHMARK(BM_TreeBounds);
BENCHMARK(BM_FlatBoxesBounds);
BENCHMARK(BM_EnterFrameOneFlagged);
BENCHMARK(BM_EnterFrameAllFlagged);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    auto shared = pennon_core::PlayerBuilder().build();
    auto& player = *shared->player;
    player.set_display_list(make_display_list_service());
    player.mutate_with_update_context([&](UpdateContext& ctx) {
        create_stage(ctx);
        build(ctx);
        g_ctx = &ctx;
        benchmark::RunSpecifiedBenchmarks();
        g_ctx = nullptr;
    });
    benchmark::Shutdown();
    return 0;
}
