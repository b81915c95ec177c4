// Shape distillation (shapes per second) over a movie's worth of generated
// shapes, and exact hit tests of many points against one complex shape.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "render/hit_test.hpp"
#include "render/shape_distill.hpp"
#include "render/tessellate_fill.hpp"

namespace {

namespace sw = swf::types;
using swf::Twips;

sw::ShapeRecord style(std::optional<std::uint32_t> f0, std::optional<std::uint32_t> f1,
                      std::optional<std::uint32_t> line, std::optional<std::pair<int, int>> move) {
    sw::StyleChangeData d;
    d.fill_style_0 = f0;
    d.fill_style_1 = f1;
    d.line_style = line;
    if (move) d.move_to = swf::Point<Twips>{Twips{move->first}, Twips{move->second}};
    sw::StyleChange sc;
    sc.data = sw::Box<sw::StyleChangeData>(std::move(d));
    return sw::ShapeRecord(std::move(sc));
}

// A star-like outline of `points` tips, alternating straight edges and curves,
// with a hole, a second fill and a stroke: the kind of shape an artist's tool writes.
sw::Shape make_shape(std::mt19937& rng, int points) {
    sw::Shape s;
    s.id = 1;
    s.flags.bits = (rng() & 1) ? sw::ShapeFlag::NON_ZERO_WINDING_RULE : 0;
    s.styles.fill_styles = {sw::FillStyle(sw::Color::rgb(200, 10, 10)), sw::FillStyle(sw::Color::rgb(10, 200, 10))};
    sw::LineStyle l;
    l.width = Twips{40};
    s.styles.line_styles = {l};
    std::uniform_real_distribution<double> jitter(0.7, 1.3);
    const double r = 4000;
    std::vector<std::pair<int, int>> pts;
    for (int i = 0; i < points; ++i) {
        double a = 2 * M_PI * i / points;
        double rr = (i % 2 ? 0.55 : 1.0) * r * jitter(rng);
        pts.push_back({int(std::lround(rr * std::cos(a))), int(std::lround(rr * std::sin(a)))});
    }
    s.shape.push_back(style(std::nullopt, 1, 1, pts[0]));
    int x = pts[0].first, y = pts[0].second;
    for (int i = 1; i <= points; ++i) {
        auto [nx, ny] = pts[i % points];
        if (i % 2) {
            int cx = (x + nx) / 2 + (ny - y) / 4, cy = (y + ny) / 2 - (nx - x) / 4;
            s.shape.push_back(sw::ShapeRecord(sw::CurvedEdge{{Twips{cx - x}, Twips{cy - y}}, {Twips{nx - cx}, Twips{ny - cy}}}));
        } else {
            s.shape.push_back(sw::ShapeRecord(sw::StraightEdge{{Twips{nx - x}, Twips{ny - y}}}));
        }
        x = nx;
        y = ny;
    }
    // A square hole filled with the second fill.
    s.shape.push_back(style(2, 1, 0, std::pair{-500, -500}));
    for (auto [dx, dy] : {std::pair{0, 1000}, {1000, 0}, {0, -1000}, {-1000, 0}})
        s.shape.push_back(sw::ShapeRecord(sw::StraightEdge{{Twips{dx}, Twips{dy}}}));
    return s;
}

std::vector<sw::Shape> make_movie(int count) {
    std::mt19937 rng(1234);
    std::vector<sw::Shape> shapes;
    for (int i = 0; i < count; ++i) shapes.push_back(make_shape(rng, 8 + int(rng() % 120)));
    return shapes;
}

void BM_DistillShapes(benchmark::State& state) {
    static const auto shapes = make_movie(2000);
    for (auto _ : state) {
        for (const auto& s : shapes) {
            auto d = pennon_render::DistilledShape::from(s);
            benchmark::DoNotOptimize(d.paths.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shapes.size()));
}
BENCHMARK(BM_DistillShapes)->Unit(benchmark::kMillisecond);

// Fill tessellation of every fill path of every shape (strokes are not tessellated yet).
void BM_TessellateFills(benchmark::State& state) {
    static const auto shapes = make_movie(2000);
    std::vector<pennon_render::DistilledShape> distilled;
    for (const auto& s : shapes) distilled.push_back(pennon_render::DistilledShape::from(s));
    pennon_render::tessellate::FillTessellator t;
    pennon_render::tessellate::FillMesh mesh;
    std::int64_t triangles = 0;
    for (auto _ : state) {
        for (const auto& d : distilled) {
            mesh.clear();
            for (const auto& p : d.paths)
                if (p.kind == pennon_render::DistilledPath::Kind::Fill) t.fill(p.commands, p.winding_rule, 0.1f, mesh);
            triangles += static_cast<std::int64_t>(mesh.indices.size() / 3);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shapes.size()));
    state.counters["triangles_per_shape"] = double(triangles) / double(state.iterations() * shapes.size());
}
BENCHMARK(BM_TessellateFills)->Unit(benchmark::kMillisecond);

void BM_HitTestMillionPoints(benchmark::State& state) {
    std::mt19937 rng(99);
    static const sw::Shape shape = make_shape(rng, 400);
    std::vector<swf::Point<std::int32_t>> pts(1000000);
    std::uniform_int_distribution<int> coord(-5500, 5500);
    for (auto& p : pts) p = {coord(rng), coord(rng)};
    const auto m = pennon_render::Matrix::identity();
    for (auto _ : state) {
        std::int64_t hits = 0;
        for (const auto& p : pts) hits += pennon_render::shape_hit_test(shape, p, m);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pts.size()));
}
BENCHMARK(BM_HitTestMillionPoints)->Unit(benchmark::kMillisecond);

void BM_FillCommandsMillionPoints(benchmark::State& state) {
    std::mt19937 rng(99);
    static const sw::Shape shape = make_shape(rng, 400);
    auto d = pennon_render::DistilledShape::from(shape);
    std::vector<swf::Point<std::int32_t>> pts(1000000);
    std::uniform_int_distribution<int> coord(-5500, 5500);
    for (auto& p : pts) p = {coord(rng), coord(rng)};
    for (auto _ : state) {
        std::int64_t hits = 0;
        for (const auto& p : pts)
            hits += pennon_render::draw_command_fill_hit_test(d.paths[0].commands, p, pennon_render::FillRule::NonZero);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pts.size()));
}
BENCHMARK(BM_FillCommandsMillionPoints)->Unit(benchmark::kMillisecond);

}  // namespace
