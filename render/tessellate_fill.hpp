#pragma once
// Fill tessellation: a path flattened within a tolerance and cut into
// horizontal bands at every vertex and crossing, so that inside a band no two
// edges cross; the inside spans of a band (by the fill rule's winding) join the
// spans above them that they meet exactly into y-monotone regions, each
// triangulated with n - 2 triangles for its n corners. Self-intersections,
// holes and both fill rules come out exactly from the winding count.
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "render/shape_distill.hpp"
#include "render/tessellate_path.hpp"

namespace pennon_render::tessellate {

struct FillVertex {
    float x = 0;  // pixels
    float y = 0;
};

struct FillMesh {
    std::vector<FillVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    void clear() {
        vertices.clear();
        indices.clear();
    }
};

// Reused across shapes: holds the working buffers.
class FillTessellator {
public:
    // `work_limit`: edge visits a path may cost before it is given up as too complex.
    explicit FillTessellator(std::uint64_t work_limit = DEFAULT_WORK_LIMIT) : work_limit_(work_limit) {}
    static constexpr std::uint64_t DEFAULT_WORK_LIMIT = std::uint64_t{1} << 27;

    // Appends the triangles of the fill to `out`; every subpath counts as
    // closed. `tolerance` is in pixels. On an error `out` is as before.
    std::expected<void, TessError> fill(const TessPath& path, FillRule rule, float tolerance, FillMesh& out);
    // The same for a shape path (twips).
    void fill(std::span<const DrawCommand> commands, FillRule rule, float tolerance, FillMesh& out);
    // Whether the last even-odd fill left out a part the non-zero rule would fill (the path
    // overlaps itself with an even winding there).
    bool rules_differed() const { return rules_differed_; }

    struct Edge {
        double x0, y0, x1, y1;  // y0 < y1
        int winding;            // +1 when the path runs down (y increasing)
    };

private:
    void add_line(double x0, double y0, double x1, double y1);
    TessPath path_;
    std::uint64_t work_limit_;
    bool rules_differed_ = false;
    std::vector<Edge> edges_;
    std::vector<double> ys_;
    std::vector<std::uint32_t> active_;
    struct Crossing {
        double xa, xb, xm;
        int winding;
        std::uint32_t edge;
    };
    std::vector<Crossing> band_;
    struct ChainPoint {
        double x, y;
    };
    // A y-monotone region being built: its left and right chains, top to bottom.
    struct Region {
        std::vector<ChainPoint> left, right;
        std::uint32_t left_edge = 0, right_edge = 0;
        double bottom_xl = 0, bottom_xr = 0;
        // Corners of regions beside it on its top and bottom lines, strictly
        // inside its own top and bottom sides.
        std::vector<double> top_extra, bottom_extra;
    };
    void finish_region(std::uint32_t id, FillMesh& out);
    // Gives the regions ending and starting on line y each other's corners.
    void share_corners(double y);
    std::vector<std::uint32_t> ending_, starting_;
    std::vector<double> corners_;
    std::vector<Region> regions_;
    std::vector<std::uint32_t> open_, next_open_, free_;
    struct Corner {
        double x, y;
        int chain;  // 0 top or bottom, 1 left, 2 right
    };
    std::vector<Corner> merged_;
    std::vector<std::size_t> stack_;
};

}  // namespace pennon_render::tessellate
