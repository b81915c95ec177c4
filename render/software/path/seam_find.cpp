// Seam codes: for each edge a fill shares with a later opaque fill of the same
// shape, the later fill's thickness, so the drawing can push the edge under it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/lines.hpp"
#include "render/software/path/shape_data.hpp"

namespace pennon_render_software::seam_push {

namespace {

using pennon_render::DistilledPath;
using Tag = pennon_render::DrawCommand::Tag;

swf::Point<swf::Twips> twips(swf::Point<std::int32_t> p) { return {swf::Twips{p.x}, swf::Twips{p.y}}; }

bool is_opaque(const swf::types::FillStyle& style) {
    using namespace swf::types;
    auto all_opaque = [](const Gradient& g) {
        for (const auto& r : g.records)
            if (r.color.a != 255) return false;
        return true;
    };
    if (const auto* c = style.get_if<Color>()) return c->a == 255;
    if (const auto* g = style.get_if<LinearGradient>()) return all_opaque(g->gradient);
    if (const auto* g = style.get_if<RadialGradient>()) return all_opaque(g->gradient);
    if (const auto* g = style.get_if<FocalGradient>()) return all_opaque(g->gradient);
    return false;  // bitmaps may hold transparent pixels
}

struct FillFacts {
    bool opaque = false;
    float thickness = 0;  // area / outline length, pixels; 0 when not positive
};

std::uint8_t code_of(float thickness) {
    const float k = std::floor(16.0f * std::log2(thickness) + 128.0f);
    if (!(k >= 1.0f)) return 1;
    if (k >= 255.0f) return 255;
    return static_cast<std::uint8_t>(k);
}

using pennon_render::seam_push::EdgeKey;

bool measured(const DistilledPath& path) { return path.kind == DistilledPath::Kind::Fill && path.fill_style; }

// Calls f(command index, key, edge) for each straight and quadratic edge of a path.
template <class F>
void each_edge(const DistilledPath& path, F&& f) {
    swf::Point<std::int32_t> at{};
    for (std::size_t i = 0; i < path.commands.size(); ++i) {
        const auto& c = path.commands[i];
        const swf::Point<std::int32_t> end = c.end();
        if (c.tag == Tag::LineTo) {
            f(i, EdgeKey{at.x, at.y, end.x, end.y, 0, 0, false},
              pennon_render::seam_push::Edge{twips(at), std::nullopt, twips(end)});
        } else if (c.tag == Tag::QuadraticCurveTo) {
            f(i, EdgeKey{at.x, at.y, end.x, end.y, c.p[0].x, c.p[0].y, true},
              pennon_render::seam_push::Edge{twips(at), twips(c.p[0]), twips(end)});
        }
        at = end;
    }
}

FillFacts facts_of(const DistilledPath& path) {
    double area = 0, length = 0;
    each_edge(path, [&](std::size_t, const EdgeKey&, const pennon_render::seam_push::Edge& e) {
        const auto m = pennon_render::seam_push::measure_of(e);
        area += m.area;
        length += m.length;
    });
    FillFacts f{is_opaque(*path.fill_style), 0.0f};
    if (area > 0 && length > 0) f.thickness = static_cast<float>(area / length);
    return f;
}

// Every fill's edges, each with the last path that has it: open addressing
// over a table kept by the thread, as shapes redrawn every frame find seams
// every frame.
class EdgeTable {
public:
    void reset(std::size_t edges) {
        std::size_t n = 16;
        while (n < 2 * edges) n *= 2;
        // A table far larger than this call needs goes, so that one huge
        // shape does not keep its memory for the thread's life.
        if (slots_.size() < n || slots_.size() > 8 * n) std::vector<Slot>(n).swap(slots_);
        else std::fill(slots_.begin(), slots_.end(), Slot{});
        mask_ = slots_.size() - 1;
    }
    void note(const EdgeKey& key, std::uint32_t path) {
        for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.path == kEmpty) {
                s = Slot{key, path};
                return;
            }
            if (s.key == key) {
                s.path = path;
                return;
            }
        }
    }
    // The last path with the edge, or kEmpty.
    std::uint32_t find(const EdgeKey& key) const {
        for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.path == kEmpty) return kEmpty;
            if (s.key == key) return s.path;
        }
    }
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

private:
    struct Slot {
        EdgeKey key{};
        std::uint32_t path = kEmpty;
    };
    static std::size_t hash(const EdgeKey& k) {
        auto mix = [](std::uint64_t h, std::int32_t v) {
            return (h ^ static_cast<std::uint32_t>(v)) * 0x9E3779B97F4A7C15ull;
        };
        std::uint64_t h = mix(mix(mix(0, k.start_x), k.start_y), k.end_x);
        h = mix(mix(mix(mix(h, k.end_y), k.control_x), k.control_y), k.quadratic ? 1 : 0);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

thread_local EdgeTable EDGES;

}  // namespace

std::vector<SeamCodes> find(std::span<const DistilledPath> paths) {
    std::vector<SeamCodes> out(paths.size());
    std::size_t edges = 0;
    for (const DistilledPath& path : paths)
        if (measured(path)) edges += path.commands.size();
    if (edges == 0 || paths.size() >= EdgeTable::kEmpty) return out;
    EdgeTable& table = EDGES;
    table.reset(edges);
    for (std::size_t p = 0; p < paths.size(); ++p)
        if (measured(paths[p]))
            each_edge(paths[p], [&](std::size_t, const EdgeKey& key, const auto&) {
                table.note(key, static_cast<std::uint32_t>(p));
            });

    // Facts only of the fills that share an edge with a later one: most
    // shapes share none, and measuring is most of the cost.
    std::vector<std::optional<FillFacts>> facts(paths.size());
    auto facts_at = [&](std::size_t p) -> const FillFacts& {
        if (!facts[p]) facts[p] = facts_of(paths[p]);
        return *facts[p];
    };
    for (std::size_t p = 0; p < paths.size(); ++p) {
        if (!measured(paths[p])) continue;
        const auto& commands = paths[p].commands;
        std::vector<std::uint8_t> codes;
        bool thin = false;
        each_edge(paths[p], [&](std::size_t at, const EdgeKey& key, const auto&) {
            if (thin) return;
            // The same edge walked the other way.
            const EdgeKey back{key.end_x,     key.end_y,     key.start_x,  key.start_y,
                               key.control_x, key.control_y, key.quadratic};
            const std::uint32_t found = table.find(back);
            if (found == EdgeTable::kEmpty || found <= p) return;
            if (!(facts_at(p).thickness > 0)) {
                thin = true;
                return;
            }
            const FillFacts& other = facts_at(found);
            if (!other.opaque || !(other.thickness > 0)) return;
            if (codes.empty()) codes.assign(commands.size(), 0);
            codes[at] = code_of(other.thickness);
        });
        if (!codes.empty()) out[p] = std::make_shared<const std::vector<std::uint8_t>>(std::move(codes));
    }
    return out;
}

}  // namespace pennon_render_software::seam_push
