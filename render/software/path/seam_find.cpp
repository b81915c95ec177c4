// Seam codes: for each edge a fill shares with a later opaque fill of the same
// shape, the later fill's thickness, so the drawing can push the edge under it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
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

// An edge of a fill: its fill and its command there (the key is read from
// the commands again when wanted: few edges are).
struct EdgeAt {
    std::uint32_t path = 0;
    std::uint32_t command = 0;
};

EdgeKey edge_key_of(std::span<const DistilledPath> paths, const EdgeAt& e) {
    const auto& commands = paths[e.path].commands;
    const auto& c = commands[e.command];
    const swf::Point<std::int32_t> at = e.command == 0 ? swf::Point<std::int32_t>{} : commands[e.command - 1].end();
    const swf::Point<std::int32_t> end = c.end();
    if (c.tag == Tag::QuadraticCurveTo) return EdgeKey{at.x, at.y, end.x, end.y, c.p[0].x, c.p[0].y, true};
    return EdgeKey{at.x, at.y, end.x, end.y, 0, 0, false};
}

// The same for an edge and for it walked the other way.
std::uint32_t undirected_hash(const EdgeKey& k) {
    auto point = [](std::int32_t x, std::int32_t y) {
        return std::uint64_t{static_cast<std::uint32_t>(x)} << 32 | static_cast<std::uint32_t>(y);
    };
    const std::uint64_t a = point(k.start_x, k.start_y), b = point(k.end_x, k.end_y);
    auto mix = [](std::uint64_t h, std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        return h * 0xBF58476D1CE4E5B9ull;
    };
    std::uint64_t h = mix(mix(0, std::min(a, b)), std::max(a, b));
    h = mix(h, point(k.control_x, k.control_y) ^ (k.quadratic ? 1 : 0));
    return static_cast<std::uint32_t>(h >> 32);
}

// Every fill's edges, sorted by their undirected hash so that an edge and its
// way back lie side by side: a radix sort over buffers the thread keeps, as
// shapes redrawn every frame find seams every frame, in place of a lookup
// that misses the cache on nearly every edge of a large shape.
struct Edges {
    std::vector<EdgeAt> edges;
    std::vector<std::uint64_t> order, spare;  // hash << 32 | edge index
    // Edges whose way back a later fill has: (edge index, that fill).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> shared;

    // Bits of the hashes seen once and seen again, for leaving out the edges
    // no other edge can share: nearly all of them in most shapes.
    std::vector<std::uint64_t> once, again;

    // `order` holds each edge's hash and index.
    void sort() {
        keep_repeated_hashes();
        spare.resize(order.size());
        // Three passes of 11, 11 and 10 bits over the hash.
        for (const int shift : {32, 43, 54}) {
            std::array<std::uint32_t, 2049> at{};
            for (const std::uint64_t v : order) ++at[((v >> shift) & 2047) + 1];
            for (std::size_t d = 1; d < at.size(); ++d) at[d] += at[d - 1];
            for (const std::uint64_t v : order) spare[at[(v >> shift) & 2047]++] = v;
            order.swap(spare);
        }
    }

    // Drops from `order` the edges whose hash no other edge has (some with a
    // repeated one stay, by the table's collisions), keeping the rest in order:
    // what the sort then groups is unchanged.
    void keep_repeated_hashes() {
        int bits = 12;
        while (bits < 24 && (std::size_t{1} << bits) < order.size() * 16) ++bits;
        const std::size_t words = std::size_t{1} << (bits - 6);
        once.assign(words, 0);
        again.assign(words, 0);
        const int shift = 64 - bits;
        // Plain pointers: the bits of every edge of the shape pass here, and
        // a checked index per access would double the walk.
        std::uint64_t* const seen = once.data();
        std::uint64_t* const twice = again.data();
        for (const std::uint64_t v : order) {
            const std::size_t b = static_cast<std::size_t>(v >> shift);
            const std::uint64_t bit = std::uint64_t{1} << (b & 63);
            const std::uint64_t word = seen[b >> 6];
            twice[b >> 6] |= word & bit;
            seen[b >> 6] = word | bit;
        }
        std::uint64_t* const kept_at = order.data();
        std::size_t kept = 0;
        for (std::size_t i = 0, n = order.size(); i < n; ++i) {
            const std::uint64_t v = kept_at[i];
            const std::size_t b = static_cast<std::size_t>(v >> shift);
            if (twice[b >> 6] >> (b & 63) & 1) kept_at[kept++] = v;
        }
        order.resize(kept);
    }

    // For each edge, the last fill with its way back, when that is a later
    // fill than the edge's own: into `shared`, by edge index.
    void find_shared(std::span<const DistilledPath> paths) {
        shared.clear();
        for (std::size_t i = 0; i < order.size();) {
            std::size_t j = i + 1;
            while (j < order.size() && order[j] >> 32 == order[i] >> 32) ++j;
            for (std::size_t a = i; j - i > 1 && a < j; ++a) {
                const EdgeAt& e = edges[static_cast<std::uint32_t>(order[a])];
                const EdgeKey key = edge_key_of(paths, e);
                const EdgeKey back{key.end_x,     key.end_y,     key.start_x,  key.start_y,
                                   key.control_x, key.control_y, key.quadratic};
                std::uint32_t last = 0;
                bool any = false;
                for (std::size_t b = i; b < j; ++b) {
                    const EdgeAt& o = edges[static_cast<std::uint32_t>(order[b])];
                    if (edge_key_of(paths, o) == back && (!any || o.path > last)) last = o.path, any = true;
                }
                if (any && last > e.path) shared.emplace_back(static_cast<std::uint32_t>(order[a]), last);
            }
            i = j;
        }
        std::sort(shared.begin(), shared.end());
    }

    // Lets go of a huge shape's buffers.
    void trim() {
        if (edges.capacity() > (1u << 20)) {
            std::vector<EdgeAt>().swap(edges);
            std::vector<std::uint64_t>().swap(order);
            std::vector<std::uint64_t>().swap(spare);
            std::vector<std::uint64_t>().swap(once);
            std::vector<std::uint64_t>().swap(again);
        }
    }
};

thread_local Edges EDGES;

}  // namespace

std::vector<SeamCodes> find(std::span<const DistilledPath> paths) {
    std::vector<SeamCodes> out(paths.size());
    if (paths.size() >= 0xFFFFFFFFu) return out;
    Edges& all = EDGES;
    // Room for every command as an edge, written in place: this walk sees
    // every edge of every fill, and nearly all are dropped after it.
    std::size_t most = 0;
    for (const DistilledPath& path : paths)
        if (measured(path)) most += path.commands.size();
    all.edges.resize(most);
    all.order.resize(most);
    std::size_t count = 0;
    std::uint64_t* const order = all.order.data();
    EdgeAt* const edges = all.edges.data();
    for (std::size_t p = 0; p < paths.size(); ++p) {
        if (!measured(paths[p])) continue;
        const pennon_render::DrawCommand* const commands = paths[p].commands.data();
        swf::Point<std::int32_t> at{};
        for (std::size_t i = 0, n = paths[p].commands.size(); i < n; ++i) {
            const auto& c = commands[i];
            const swf::Point<std::int32_t> end = c.end();
            if (c.tag == Tag::LineTo || c.tag == Tag::QuadraticCurveTo) {
                const bool quadratic = c.tag == Tag::QuadraticCurveTo;
                const EdgeKey key{at.x,     at.y, end.x, end.y, quadratic ? c.p[0].x : 0, quadratic ? c.p[0].y : 0,
                                  quadratic};
                order[count] = std::uint64_t{undirected_hash(key)} << 32 | static_cast<std::uint32_t>(count);
                edges[count] = EdgeAt{static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(i)};
                ++count;
            }
            at = end;
        }
    }
    all.edges.resize(count);
    all.order.resize(count);
    if (all.edges.size() < 2 || all.edges.size() >= 0xFFFFFFFFu) {
        all.trim();
        return out;
    }
    all.sort();
    all.find_shared(paths);

    // Facts only of the fills that share an edge with a later one: most
    // shapes share none, and measuring is most of the cost.
    std::vector<std::optional<FillFacts>> facts(all.shared.empty() ? 0 : paths.size());
    auto facts_at = [&](std::size_t p) -> const FillFacts& {
        if (!facts[p]) facts[p] = facts_of(paths[p]);
        return *facts[p];
    };
    for (std::size_t k = 0; k < all.shared.size();) {
        // The shared edges of one fill, in its commands' order.
        const std::uint32_t p = all.edges[all.shared[k].first].path;
        std::size_t end = k;
        while (end < all.shared.size() && all.edges[all.shared[end].first].path == p) ++end;
        if (facts_at(p).thickness > 0) {
            std::vector<std::uint8_t> codes;
            for (std::size_t s = k; s < end; ++s) {
                const FillFacts& other = facts_at(all.shared[s].second);
                if (!other.opaque || !(other.thickness > 0)) continue;
                if (codes.empty()) codes.assign(paths[p].commands.size(), 0);
                codes[all.edges[all.shared[s].first].command] = code_of(other.thickness);
            }
            if (!codes.empty()) out[p] = std::make_shared<const std::vector<std::uint8_t>>(std::move(codes));
        }
        k = end;
    }
    all.trim();
    return out;
}

}  // namespace pennon_render_software::seam_push
