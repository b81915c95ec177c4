/*
 * Turns filled paths into triangles by sweeping downwards through horizontal bands. fill flattens
 * the path into directed edges, cuts the height at every end point and crossing, and in each band
 * pairs edges into inside spans. Spans that line up from band to band grow into one region with a
 * left and a right chain; when nothing continues it, finish_region triangulates it into the mesh.
 * share_corners runs between the two, while both the ending and the starting regions are known.
 * The members are scratch space reused by later calls, so one tessellator serves one call at a
 * time.
 */
#include "render/tessellate_fill.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/core.h>

namespace pennon_render::tessellate {

void FillTessellator::add_line(double x0, double y0, double x1, double y1) {
    // A horizontal edge bounds no span of a band and is dropped. A coordinate that isn't finite
    // would spoil the sorting and the crossings.
    if (y0 == y1 || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
    // Edges are stored top to bottom, and the winding keeps the direction they were drawn in: 1
    // towards larger y, -1 towards smaller. From (0, 8) to (3, 2) it is stored as (3, 2) to (0, 8)
    // with -1.
    if (y0 < y1) edges_.push_back({x0, y0, x1, y1, 1});
    else edges_.push_back({x1, y1, x0, y0, -1});
}

// Converts the commands into path_ and drops the error: a path that is too complex or too large
// adds nothing to the mesh, and the caller isn't told.
void FillTessellator::fill(std::span<const DrawCommand> commands, FillRule rule, float tolerance, FillMesh& out) {
    pennon_path_to_tess_path(commands, true, path_);
    (void)fill(path_, rule, tolerance, out);
}

// Appends to the mesh and leaves what was there in place. On an error the vertices and indices are
// back at their earlier counts, so one mesh can collect several paths.
std::expected<void, TessError> FillTessellator::fill(const TessPath& path, FillRule rule, float tolerance,
                                                     FillMesh& out) {
    edges_.clear();
    rules_differed_ = false;
    ending_.clear();
    starting_.clear();
    const double tol = sane_tolerance(tolerance);
    // Index of the next unread point. Begin and Line use one, Quadratic two, Cubic three, Close
    // and End none, so the verbs and points of the path must agree.
    std::size_t at = 0;
    double cx = 0, cy = 0, sx = 0, sy = 0;
    bool open = false;
    auto close = [&] {
        // A fill needs closed outlines, so an open subpath gets a straight line back to its start.
        // Clearing the flag keeps a Close followed by End from adding that line twice.
        if (open) add_line(cx, cy, sx, sy);
        open = false;
    };
    auto line_to = [&](double x, double y) {
        add_line(cx, cy, x, y);
        cx = x;
        cy = y;
    };
    for (Verb verb : path.verbs) {
        switch (verb) {
            case Verb::Begin:
                close();
                sx = cx = path.points[at].x;
                sy = cy = path.points[at].y;
                ++at;
                open = true;
                break;
            case Verb::Line:
                line_to(path.points[at].x, path.points[at].y);
                ++at;
                break;
            case Verb::Quadratic: {
                Vec2 p0{float(cx), float(cy)}, c = path.points[at], p1 = path.points[at + 1];
                at += 2;
                int n = quadratic_pieces(p0, c, p1, tol);
                // line_to moves cx and cy, while the formula needs the curve's start for each
                // piece, hence the copies.
                double x0 = cx, y0 = cy;
                for (int i = 1; i < n; ++i) {
                    double t = double(i) / n, u = 1 - t;
                    line_to(u * u * x0 + 2 * u * t * c.x + t * t * p1.x, u * u * y0 + 2 * u * t * c.y + t * t * p1.y);
                }
                // The end is taken from the path and not computed at t = 1, so the next segment
                // starts on exactly the same point. With n = 4 the loop gives t = 0.25, 0.5 and
                // 0.75 and this the fourth piece.
                line_to(p1.x, p1.y);
                break;
            }
            case Verb::Cubic: {
                Vec2 p0{float(cx), float(cy)}, c0 = path.points[at], c1 = path.points[at + 1], p1 = path.points[at + 2];
                at += 3;
                int n = cubic_pieces(p0, c0, c1, p1, tol);
                double x0 = cx, y0 = cy;
                for (int i = 1; i < n; ++i) {
                    double t = double(i) / n, u = 1 - t;
                    double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
                    line_to(a * x0 + b * c0.x + cc * c1.x + d * p1.x, a * y0 + b * c0.y + cc * c1.y + d * p1.y);
                }
                line_to(p1.x, p1.y);
                break;
            }
            case Verb::Close:
            case Verb::End: close(); break;
        }
    }
    close();
    if (edges_.empty()) return {};
    const std::size_t vertices_before = out.vertices.size(), indices_before = out.indices.size();

    // Band boundaries: every end point and every crossing of two edges.
    ys_.clear();
    for (const auto& e : edges_) {
        ys_.push_back(e.y0);
        ys_.push_back(e.y1);
    }
    // Sorted by top, the pair loop can stop at the first edge that starts at or below the end of
    // a, and the sweep can take edges in with a single advancing index.
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    // Edges that all overlap and cross one another cost their count cubed: a
    // movie must not be able to hold a worker for minutes with one path.
    std::uint64_t work = 0;
    auto too_complex = [&] {
        return std::unexpected(
            TessError{TessError::Kind::TooComplex, fmt::format("fill of {} edges too complex", edges_.size())});
    };
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        const Edge& a = edges_[i];
        for (std::size_t j = i + 1; j < edges_.size() && edges_[j].y0 < a.y1; ++j) {
            // Each pair counts as one step, and the sweep adds to the same total. Nothing has been
            // written to the mesh yet, so there is nothing to take back here.
            if (++work > work_limit_) return too_complex();
            const Edge& b = edges_[j];
            double lo = std::max(a.y0, b.y0), hi = std::min(a.y1, b.y1);
            if (hi <= lo) continue;
            auto x_at = [](const Edge& e, double y) { return e.x0 + (e.x1 - e.x0) * (y - e.y0) / (e.y1 - e.y0); };
            double d0 = x_at(a, lo) - x_at(b, lo), d1 = x_at(a, hi) - x_at(b, hi);
            // d0 and d1 are the gaps between the two edges at the top and bottom of their common
            // height; opposite signs mean they cross. From y 0 to 10, gaps of -3 and 2 cross at 10
            // * -3 / -5 = 6. A zero gap needs no entry, as lo and hi are end points already in the
            // list.
            if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0)) ys_.push_back(lo + (hi - lo) * d0 / (d0 - d1));
        }
    }
    std::sort(ys_.begin(), ys_.end());
    ys_.erase(std::unique(ys_.begin(), ys_.end()), ys_.end());

    // Edges give their own end points exactly, so that a region can follow a
    // chain of edges from band to band.
    auto x_at = [](const Edge& e, double y) {
        if (y <= e.y0) return e.x0;
        if (y >= e.y1) return e.x1;
        return e.x0 + (e.x1 - e.x0) * ((y - e.y0) / (e.y1 - e.y0));
    };
    std::size_t next = 0;
    active_.clear();
    open_.clear();
    for (std::size_t k = 0; k + 1 < ys_.size(); ++k) {
        double ya = ys_[k], yb = ys_[k + 1];
        work += active_.size() + 1;
        if (work > work_limit_) {
            // Regions finished in earlier bands are already in the mesh, so they are cut off
            // again, and the slots of the open regions go back for the next call.
            out.vertices.resize(vertices_before);
            out.indices.resize(indices_before);
            for (std::uint32_t r : open_) free_.push_back(r);
            open_.clear();
            return too_complex();
        }
        // active_ holds indices into the sorted edges_, so edges_ must keep its order during the
        // sweep. Edges that end at this height leave before new ones come in.
        std::erase_if(active_, [&](std::uint32_t i) { return edges_[i].y1 <= ya; });
        while (next < edges_.size() && edges_[next].y0 <= ya) {
            if (edges_[next].y1 > ya) active_.push_back(static_cast<std::uint32_t>(next));
            ++next;
        }
        // In a band this thin the positions are mostly rounding. The open regions end at its top,
        // and the next band starts new ones.
        if (yb - ya <= 1e-9) {
            for (std::uint32_t r : open_) finish_region(r, out);
            open_.clear();
            continue;
        }
        band_.clear();
        // No edges cross inside a band, so their order at its middle holds for its whole height.
        // At the top or bottom they may share a point and leave the order open.
        double ym = (ya + yb) / 2;
        for (std::uint32_t i : active_) {
            const Edge& e = edges_[i];
            band_.push_back({x_at(e, ya), x_at(e, yb), x_at(e, ym), e.winding, i});
        }
        std::sort(band_.begin(), band_.end(), [](const Crossing& a, const Crossing& b) { return a.xm < b.xm; });
        // The inside spans of the band, left to right, continue the regions
        // whose bottoms they meet exactly; the other regions end here.
        next_open_.clear();
        // open_ runs from left to right, as the spans do, so one index moving forward matches them
        // up.
        std::size_t ri = 0;
        int winding = 0;
        auto is_inside = [&](int w) { return rule == FillRule::NonZero ? w != 0 : (w & 1) != 0; };
        // The last crossing can only close a span, so it never serves as a left side.
        for (std::size_t i = 0; i + 1 < band_.size(); ++i) {
            winding += band_[i].winding;
            const bool inside = is_inside(winding);
            // A winding such as 2 under the even-odd rule is outside here but would be inside
            // under NonZero; the flag tells that the choice of rule changed the result.
            rules_differed_ |= !inside && winding != 0;
            const Crossing& l = band_[i];
            // Inside spans side by side (an edge where the winding goes from one inside
            // value to another) make one span: two regions meeting along a slanted edge
            // would each place their own points on it, and where one has a point the
            // other does not, a sample on the seam can fall between their triangles.
            std::size_t j = i + 1;
            // Windings of 1, 1, -1, -1 add up to 1, 2, 1, 0, so under NonZero the span runs from
            // the first edge to the fourth. Under even-odd each edge flips the parity, and nothing
            // is merged.
            if (inside)
                while (j + 1 < band_.size() && is_inside(winding + band_[j].winding)) {
                    winding += band_[j].winding;
                    ++j;
                }
            const Crossing& r = band_[j];
            // The loop's own step then lands on the right edge of the span, and its winding is
            // added there, once.
            i = j - 1;
            // A span without width at both its top and bottom, as between two edges lying on each
            // other, has no area and starts no region.
            if (!inside || (r.xa <= l.xa && r.xb <= l.xb)) continue;
            while (ri < open_.size() && regions_[open_[ri]].bottom_xl < l.xa) ending_.push_back(open_[ri++]);
            std::uint32_t id;
            // A span pinched to a point at the top starts afresh: a region never narrows to a point midway.
            if (ri < open_.size() && l.xa < r.xa && regions_[open_[ri]].bottom_xl == l.xa &&
                regions_[open_[ri]].bottom_xr == r.xa) {
                // The x values may be compared exactly because the same edge at the same height
                // gives the same number in both bands. Any difference ends the old region and
                // starts another.
                id = open_[ri++];
                Region& g = regions_[id];
                // While a side stays on one edge, its last point is moved down instead of adding
                // another on the same straight line. An edge through five bands leaves two points
                // in the chain; a new edge adds a corner.
                if (g.left_edge == l.edge) g.left.back() = {l.xb, yb};
                else g.left.push_back({l.xb, yb});
                if (g.right_edge == r.edge) g.right.back() = {r.xb, yb};
                else g.right.push_back({r.xb, yb});
            } else {
                // Finished slots are used again before regions_ grows. The reference g is taken
                // after that, since growing may move the regions.
                if (free_.empty()) {
                    free_.push_back(static_cast<std::uint32_t>(regions_.size()));
                    regions_.emplace_back();
                }
                id = free_.back();
                free_.pop_back();
                Region& g = regions_[id];
                g.left.assign({{l.xa, ya}, {l.xb, yb}});
                g.right.assign({{r.xa, ya}, {r.xb, yb}});
                g.top_extra.clear();
                g.bottom_extra.clear();
                starting_.push_back(id);
            }
            Region& g = regions_[id];
            g.left_edge = l.edge;
            g.right_edge = r.edge;
            // The next band compares its tops with these.
            g.bottom_xl = l.xb;
            g.bottom_xr = r.xb;
            next_open_.push_back(id);
        }
        while (ri < open_.size()) ending_.push_back(open_[ri++]);
        // Must come before the ending regions are triangulated, as finish_region uses up their
        // extra corners. It also runs after the new regions took their slots, so no slot is reused
        // while its old region still waits.
        share_corners(ya);
        for (std::uint32_t r : ending_) finish_region(r, out);
        ending_.clear();
        starting_.clear();
        std::swap(open_, next_open_);
    }
    // Below the last band nothing starts, so there are no corners to share.
    for (std::uint32_t r : open_) finish_region(r, out);
    open_.clear();
    // finish_region numbers vertices in 32 bits. Close to that limit the whole fill is withdrawn,
    // as its indices could have wrapped.
    if (out.vertices.size() >= 0xFFFFFFF0u) {
        out.vertices.resize(vertices_before);
        out.indices.resize(indices_before);
        return std::unexpected(TessError{TessError::Kind::TooManyVertices, "too many fill vertices"});
    }
    return {};
}

// Where one region ends on a line and others begin on it (or the other way
// round), a corner of one may sit inside the side of the other: a T-junction,
// where a sample can slip between the triangles once the GPU snaps their
// vertices to its grid. Each region notes the others' corners on its sides, to
// split its triangles there.
void FillTessellator::share_corners(double y) {
    // With regions on one side of the line alone, there is no side for a foreign corner to fall
    // on.
    if (ending_.empty() || starting_.empty()) return;
    corners_.clear();
    for (std::uint32_t id : ending_) {
        corners_.push_back(regions_[id].bottom_xl);
        corners_.push_back(regions_[id].bottom_xr);
    }
    for (std::uint32_t id : starting_) {
        corners_.push_back(regions_[id].left.front().x);
        corners_.push_back(regions_[id].right.front().x);
    }
    std::sort(corners_.begin(), corners_.end());
    corners_.erase(std::unique(corners_.begin(), corners_.end()), corners_.end());
    // The comparison is strict, so a region never takes its own corners. If one region ends from 0
    // to 10 and others start from 0 to 4 and from 6 to 10, the corners are 0, 4, 6 and 10: the
    // upper region notes 4 and 6, the lower ones nothing.
    auto inside = [&](double x0, double x1, std::vector<double>& extra) {
        for (double x : corners_)
            if (x0 < x && x < x1) extra.push_back(x);
    };
    for (std::uint32_t id : ending_) {
        Region& g = regions_[id];
        if (g.left.back().y == y && g.right.back().y == y) inside(g.bottom_xl, g.bottom_xr, g.bottom_extra);
    }
    for (std::uint32_t id : starting_) {
        Region& g = regions_[id];
        if (g.left.front().y == y && g.right.front().y == y) inside(g.left.front().x, g.right.front().x, g.top_extra);
    }
}

// Triangulates a y-monotone region by the usual stack walk down its two
// chains: n points give n - 2 triangles.
void FillTessellator::finish_region(std::uint32_t id, FillMesh& out) {
    Region& g = regions_[id];
    // Splits search from here on, so triangles of other regions in the same mesh stay as they are.
    const std::size_t first_index = out.indices.size();
    struct Split {
        FillMesh& out;
        std::size_t first_index;
        // Splits the triangle with a side along line y over x in two there.
        void at(double xd, double yd) {
            // The mesh holds floats, so the corner is rounded the same way before it is compared
            // for equality with vertex heights.
            const float x = static_cast<float>(xd), y = static_cast<float>(yd);
            for (std::size_t t = first_index; t + 2 < out.indices.size(); t += 3)
                for (std::size_t e = 0; e < 3; ++e) {
                    const std::uint32_t a = out.indices[t + e], b = out.indices[t + (e + 1) % 3],
                                        c = out.indices[t + (e + 2) % 3];
                    const FillVertex va = out.vertices[a], vb = out.vertices[b];
                    // Strictly between the ends: a corner that rounds onto an existing vertex
                    // would give a triangle without area.
                    if (va.y != y || vb.y != y || !(std::min(va.x, vb.x) < x && x < std::max(va.x, vb.x))) continue;
                    const auto p = static_cast<std::uint32_t>(out.vertices.size());
                    out.vertices.push_back({x, y});
                    // The triangle a, b, c becomes a, p, c in place and p, b, c at the end, both
                    // in the old direction. With a at x 0, b at 10 and corner 4, a later corner 6
                    // is found in the appended half.
                    out.indices[t] = a;
                    out.indices[t + 1] = p;
                    out.indices[t + 2] = c;
                    out.indices.insert(out.indices.end(), {p, b, c});
                    return;
                }
        }
    };
    // The slot is free already, but g stays valid to the end of this call, as new regions are
    // taken in fill alone.
    free_.push_back(id);
    const auto& L = g.left;
    const auto& R = g.right;
    merged_.clear();
    // Top: a shared point, or the left one (the right one follows at the same height).
    merged_.push_back({L[0].x, L[0].y, 0});
    std::size_t li = 1, ri = (R[0].x == L[0].x && R[0].y == L[0].y) ? 1 : 0;
    const bool shared_bottom = L.back().x == R.back().x && L.back().y == R.back().y;
    // The last right point is held back to close the list below. A last left point at the same
    // place would be a duplicate and is left out.
    std::size_t le = shared_bottom ? L.size() - 1 : L.size(), re = R.size() - 1;
    while (li < le || ri < re) {
        // Points come from top to bottom, and from left to right at the same height, as the stack
        // walk expects. The third value tells the chain: 1 left, 2 right, 0 for the first and last
        // point.
        bool take_left = ri >= re || (li < le && (L[li].y < R[ri].y || (L[li].y == R[ri].y && L[li].x <= R[ri].x)));
        if (take_left) {
            merged_.push_back({L[li].x, L[li].y, 1});
            ++li;
        } else {
            merged_.push_back({R[ri].x, R[ri].y, 2});
            ++ri;
        }
    }
    merged_.push_back({R.back().x, R.back().y, 0});
    const std::size_t n = merged_.size();
    // Two points are a region without area; nothing has been added to the mesh for it.
    if (n < 3) return;
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    // The vertices go out in merged order, so a position in merged_ plus base is the index in the
    // mesh.
    for (const auto& p : merged_) out.vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    auto tri = [&](std::size_t a, std::size_t b, std::size_t c) {
        out.indices.insert(out.indices.end(),
                           {base + std::uint32_t(a), base + std::uint32_t(b), base + std::uint32_t(c)});
    };
    auto& st = stack_;
    st.clear();
    st.push_back(0);
    st.push_back(1);
    // The stack keeps points whose triangles can't be cut yet. A square gives (0,0), (10,0),
    // (0,10), (10,10): point 2 is on the other chain and cuts 2, 1, 0, then the last point cuts 3,
    // 2, 1.
    for (std::size_t j = 2; j + 1 < n; ++j) {
        if (merged_[j].chain != merged_[st.back()].chain) {
            // From the opposite chain every waiting point can be seen, so the new point makes a
            // fan with them. The previous point and this one stay as the side still open below.
            while (st.size() > 1) {
                std::size_t t = st.back();
                st.pop_back();
                tri(j, t, st.back());
            }
            st.clear();
            st.push_back(j - 1);
            st.push_back(j);
        } else {
            std::size_t last = st.back();
            st.pop_back();
            while (!st.empty()) {
                const auto& J = merged_[j];
                const auto& A = merged_[last];
                const auto& T = merged_[st.back()];
                double c = (J.x - T.x) * (A.y - T.y) - (J.y - T.y) * (A.x - T.x);
                // The sign tells whether the corner at A bulges outwards; if it turns inwards, the
                // triangle would lie outside the region, so A waits. Left chain (0,0), (-1,1),
                // (0,2) gives 2 and is cut, (0,0), (1,1), (0,2) gives -2 and isn't. Three points
                // in line give 0 and wait too.
                if (!(J.chain == 1 ? c > 0 : c < 0)) break;
                tri(j, last, st.back());
                last = st.back();
                st.pop_back();
            }
            st.push_back(last);
            st.push_back(j);
        }
    }
    // The lowest point sees whatever is still waiting and closes it with a last fan.
    while (st.size() > 1) {
        std::size_t t = st.back();
        st.pop_back();
        tri(n - 1, t, st.back());
    }
    // Splitting comes last, as a side can be searched for only once its triangle exists. The
    // corners were noted only where both chains meet the line, so the height of the left chain
    // stands for the whole side.
    Split split{out, first_index};
    for (double x : g.top_extra) split.at(x, L.front().y);
    for (double x : g.bottom_extra) split.at(x, L.back().y);
    g.top_extra.clear();
    g.bottom_extra.clear();
}

}  // namespace pennon_render::tessellate
