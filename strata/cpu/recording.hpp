#pragma once
// The recorded scene of a render context: fills (strip ranges with paint and
// blend mode), layers, and the node lists that put them in painting order.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "strata/common/curve.hpp"
#include "strata/common/geometry.hpp"
#include "strata/common/paint.hpp"
#include "strata/cpu/filter.hpp"
#include "strata/cpu/fine/fine.hpp"

namespace strata_cpu {

using strata_common::BlendMode;
using strata_common::EncodedPaint;
using strata_common::Mask;
using strata_common::PaddingU16;
using strata_common::Paint;
using strata_common::Pixmap;
using strata_common::RectU16;
using strata_common::SizeU16;

struct Range32 {
    std::uint32_t start = 0, end = 0;
    bool empty() const { return end <= start; }
};

struct RecordedFill {
    std::uint8_t thread_idx = 0;
    Range32 strip_range;
    Paint paint;
    BlendMode blend_mode;
    Mask mask;
};

struct LayerClip {
    Range32 strip_range;
    std::uint8_t thread_idx = 0;
    RectU16 bbox;
};

struct LayerProps {
    BlendMode blend_mode;
    float opacity = 1.0f;
    Mask mask;
    std::optional<LayerClip> clip_path;
};

struct FilterData {
    filter::Filter filter;
    strata_common::curve::Affine transform;
    PaddingU16 filter_padding;
    PaddingU16 source_padding;
};
struct FilterLayerPlacement {
    RectU16 pixmap_bbox;
    RectU16 dest_bbox;
    std::uint16_t src_x = 0, src_y = 0;
};
struct FilterKind {
    FilterData filter_data;
    FilterLayerPlacement placement;
};

struct Node {
    Range32 draws;
    std::optional<std::uint32_t> layer;
};

struct RecordedLayer {
    LayerProps props;
    std::vector<Node> nodes;
    std::optional<FilterKind> filter;  // none: a regular layer
    std::size_t depth = 0;
    RectU16 bbox;
};

struct OpenLayer {
    std::uint32_t id = 0;
    RectU16 bbox{0xffff, 0xffff, 0, 0};
    std::optional<std::uint32_t> parent_layer;
};

class CommandRecorder {
public:
    SizeU16 scene_size;
    std::vector<Node> nodes;
    std::vector<RecordedFill> draws;
    std::vector<RecordedLayer> layers;
    std::vector<std::uint32_t> filter_layers;
    bool root_is_blend_target = false;
    std::size_t max_layer_depth = 0;
    std::optional<SizeU16> largest_layer_size;
    std::optional<SizeU16> largest_filter_layer_size;
    bool has_non_default_blend = false;
    std::optional<std::uint32_t> active_layer;
    std::vector<OpenLayer> layer_stack;
    std::optional<RectU16> root_bbox;

    // Records and opens a layer; returns its id.
    std::uint32_t push_recorded_layer(RecordedLayer layer);
    void push_node(Node node);
    // The current parent's node list.
    std::vector<Node>& parent_nodes();
    // Empties every list, keeping capacity.
    void clear();

private:
    // Node lists of cleared layers, emptied, for the next recording's layers.
    std::vector<std::vector<Node>> spare_node_lists_;
};

// Image ids to pixmaps, for image paints that name an id.
class ImageRegistry final : public fine::ImageResolver {
public:
    std::unordered_map<std::uint32_t, std::shared_ptr<const Pixmap>> map;
    const Pixmap* resolve(strata_common::ImageId id) const override;
};

// Grows `into` by `r` (both as half-open boxes; empty r is ignored).
void grow_box(RectU16& into, RectU16 r);

}  // namespace strata_cpu
