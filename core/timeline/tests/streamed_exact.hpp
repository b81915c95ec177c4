#pragma once
// The stage built from a streamed, preloaded movie, checked against where the
// movie's script says it put things on the first frame: the world bounds of
// the root, its sprite and each shape, the bounds hit test at points inside,
// on edges, one twip past them, in gaps and outside, and the AVM1 and AS3
// picks and the display list's hit test wherever no shape's bounds reach.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/display/ops.hpp"
#include "core/timeline/clip_pick.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/tests/streamed_preload.hpp"

namespace pennon_timeline::testing {

struct FirstFrameLayout {
    std::int32_t sprite_x = 0, sprite_y = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> shapes;
    static constexpr std::int32_t kHalf = 2000;  // every shape's bounds: -2000..2000
};

inline FirstFrameLayout read_layout(const std::string& path) {
    FirstFrameLayout l;
    std::ifstream in(path);
    std::string kind;
    std::int32_t x = 0, y = 0;
    while (in >> kind >> x >> y) {
        if (kind == "sprite") l.sprite_x = x, l.sprite_y = y;
        else l.shapes.emplace_back(x, y);
    }
    return l;
}

struct ExactCheck {
    std::size_t points = 0;
    // Points inside a shape's bounds where the shape's fill was hit.
    std::size_t shape_hits = 0;
    std::vector<std::string> faults;
};

// Builds the stage on the run's player (root of the preloaded timeline, its
// first frame placed) and checks it; `faults` empty means exact.
inline ExactCheck check_stage_exact(StreamedRun& run, const FirstFrameLayout& l) {
    using pennon_display::Point;
    using pennon_display::Rect;
    ExactCheck out;
    auto fault = [&](const std::string& s) { out.faults.push_back(s); };
    auto tw = [](std::int32_t v) { return swf::Twips{v}; };
    auto player = run.player->player.get();
    player->set_display_list(pennon_display::make_display_list_service());
    player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        pennon_display::create_stage(ctx);
        auto root = movie_clip_with_shared(ctx.mc, run.handle, run.root, true);
        root.base_mut().flags |= pennon_display::flag::IS_ROOT;
        pennon_display::replace_at_depth(ctx, *pennon_display::stage_of(ctx), root, 0);
        pennon_display::set_default_root_name(ctx, root);
        post_instantiation(ctx, root, false, true);
        auto sprite = pennon_display::container_of(root)->child_at_depth(1);
        if (!sprite) return fault("no sprite at the root's depth 1");
        // Expected rectangles in stage twips.
        std::vector<Rect> shapes;
        for (auto [x, y] : l.shapes) {
            const std::int32_t cx = l.sprite_x + x, cy = l.sprite_y + y;
            shapes.push_back(Rect{tw(cx - l.kHalf), tw(cx + l.kHalf), tw(cy - l.kHalf), tw(cy + l.kHalf)});
        }
        Rect all = shapes.front();
        for (const auto& r : shapes) {
            all.x_min = std::min(all.x_min, r.x_min), all.x_max = std::max(all.x_max, r.x_max);
            all.y_min = std::min(all.y_min, r.y_min), all.y_max = std::max(all.y_max, r.y_max);
        }
        auto show = [](const Rect& r) {
            std::ostringstream s;
            s << "(" << r.x_min.get() << ".." << r.x_max.get() << ", " << r.y_min.get() << ".." << r.y_max.get() << ")";
            return s.str();
        };
        auto same = [&](const char* what, const Rect& got, const Rect& want) {
            if (show(got) != show(want)) fault(std::string(what) + " bounds " + show(got) + ", expected " + show(want));
        };
        same("root", world_bounds(root), all);
        same("sprite", world_bounds(*sprite), all);
        std::vector<pennon_display::DisplayObject> children;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            auto child = pennon_display::container_of(*sprite)->child_at_depth(static_cast<std::int32_t>(i + 1));
            if (!child) {
                fault("no shape at the sprite's depth " + std::to_string(i + 1));
                continue;
            }
            same(("shape " + std::to_string(i + 1)).c_str(), world_bounds(*child), shapes[i]);
            children.push_back(*child);
        }
        auto in_any = [&](std::int32_t x, std::int32_t y) {
            for (const auto& r : shapes)
                if (x >= r.x_min.get() && x <= r.x_max.get() && y >= r.y_min.get() && y <= r.y_max.get()) return true;
            return false;
        };
        // Points: each shape's centre, corners, edge midpoints and one twip
        // past each edge; a grid over the sprite's bounds and a margin around
        // them (gaps between shapes and outside everything).
        std::vector<std::pair<std::int32_t, std::int32_t>> pts;
        for (const auto& r : shapes) {
            const std::int32_t x0 = r.x_min.get(), x1 = r.x_max.get(), y0 = r.y_min.get(), y1 = r.y_max.get();
            const std::int32_t mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
            for (auto p : {std::pair{mx, my},
                           {x0, y0},
                           {x1, y1},
                           {x0, my},
                           {x1, my},
                           {mx, y0},
                           {mx, y1},
                           {x0 - 1, my},
                           {x1 + 1, my},
                           {mx, y0 - 1},
                           {mx, y1 + 1}})
                pts.push_back(p);
        }
        const std::int32_t gx0 = all.x_min.get() - 500, gx1 = all.x_max.get() + 500;
        const std::int32_t gy0 = all.y_min.get() - 500, gy1 = all.y_max.get() + 500;
        for (std::int32_t x = gx0; x <= gx1; x += 250)
            for (std::int32_t y = gy0; y <= gy1; y += 250) pts.emplace_back(x, y);
        const auto m = pennon_display::local_to_global_matrix(root);
        for (auto [x, y] : pts) {
            ++out.points;
            const bool inside = in_any(x, y);
            const std::string at = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
            const bool in_all =
                x >= all.x_min.get() && x <= all.x_max.get() && y >= all.y_min.get() && y <= all.y_max.get();
            if (hit_test_bounds(root, tw(x), tw(y)) != in_all)
                fault(std::string("root's bounds hit test ") + (in_all ? "missed" : "hit") + at);
            for (std::size_t i = 0; i < children.size(); ++i) {
                const auto& r = shapes[i];
                const bool in = x >= r.x_min.get() && x <= r.x_max.get() && y >= r.y_min.get() && y <= r.y_max.get();
                if (hit_test_bounds(children[i], tw(x), tw(y)) != in)
                    fault("shape " + std::to_string(i + 1) + "'s bounds hit test " + (in ? "missed" : "hit") + at);
            }
            const Point p{tw(x), tw(y)};
            const bool shape_hit = pennon_display::hit_test_shape(ctx, root, p, 0);
            const auto a1 = movie_clip_pick_avm1(ctx, root, p, false);
            const auto a2 = movie_clip_pick_avm2(ctx, root, p, false, m);
            if (!inside) {
                if (shape_hit) fault("shape hit test hit" + at);
                if (a1) fault("AVM1 pick hit" + at);
                if (a2.kind == pennon_display::Avm2MousePick::Kind::Hit) fault("AS3 pick hit" + at);
            } else if (out.shape_hits += shape_hit; bool(a1) != shape_hit) {
                fault("AVM1 pick and the shape hit test disagree" + at);
            }
        }
    });
    return out;
}

}  // namespace pennon_timeline::testing
