/*
 * Builds the layer tree of a recording. Opening a layer appends it to `layers`, links its id from
 * the parent's node list and makes it the parent for what follows; `clear` resets all of this but
 * `scene_size`, and saves node list storage for the next recording.
 */
#include "strata/cpu/recording.hpp"

#include <algorithm>

#include "base/panic.hpp"

namespace strata_cpu {

namespace {
constexpr std::size_t MAX_SPARE_NODE_LISTS = 256;
}  // namespace

// With a layer active the reference points into `layers`, so pushing another layer can leave it
// dangling.
std::vector<Node>& CommandRecorder::parent_nodes() {
    if (!active_layer) return nodes;
    if (*active_layer >= layers.size()) pennon::panic("active layer out of range");
    return layers[*active_layer].nodes;
}

std::uint32_t CommandRecorder::push_recorded_layer(RecordedLayer layer) {
    max_layer_depth = std::max(max_layer_depth, layer.depth);
    if (!layer.props.blend_mode.is_default()) {
        has_non_default_blend = true;
        if (!active_layer) root_is_blend_target = true;
    }
    if (layer.nodes.capacity() == 0 && !spare_node_lists_.empty()) {
        layer.nodes = std::move(spare_node_lists_.back());
        spare_node_lists_.pop_back();
    }
    const bool is_filter = layer.filter.has_value();
    layers.push_back(std::move(layer));
    const auto id = static_cast<std::uint32_t>(layers.size() - 1);
    if (is_filter) filter_layers.push_back(id);
    // Looked up after the push, which may move `layers`, and before `active_layer` changes, so
    // that it is still the enclosing layer's list.
    auto& parent = parent_nodes();
    if (!parent.empty() && !parent.back().layer) {
        parent.back().layer = id;
    } else {
        // A node holds one layer at most, so a new node with an empty draw range carries this one.
        const auto d = static_cast<std::uint32_t>(draws.size());
        push_node(Node{{d, d}, id});
    }
    // The inverted box is the empty start for `grow_box`: the first non-empty box replaces it
    // whole.
    layer_stack.push_back(OpenLayer{id, RectU16{0xffff, 0xffff, 0, 0}, active_layer});
    active_layer = id;
    return id;
}

void CommandRecorder::push_node(Node node) { parent_nodes().push_back(node); }

void CommandRecorder::clear() {
    nodes.clear();
    draws.clear();
    for (RecordedLayer& l : layers) {
        if (l.nodes.capacity() == 0 || spare_node_lists_.size() >= MAX_SPARE_NODE_LISTS) continue;
        // Has to happen before `layers.clear()`, which would free the lists.
        l.nodes.clear();
        spare_node_lists_.push_back(std::move(l.nodes));
    }
    layers.clear();
    filter_layers.clear();
    root_is_blend_target = false;
    max_layer_depth = 0;
    largest_layer_size.reset();
    largest_filter_layer_size.reset();
    has_non_default_blend = false;
    active_layer.reset();
    layer_stack.clear();
    root_bbox.reset();
}

const Pixmap* ImageRegistry::resolve(strata_common::ImageId id) const {
    auto it = map.find(id.id);
    return it == map.end() ? nullptr : it->second.get();
}

void grow_box(RectU16& into, RectU16 r) {
    if (!(r.x0 < r.x1 && r.y0 < r.y1)) return;
    into.x0 = std::min(into.x0, r.x0);
    into.y0 = std::min(into.y0, r.y0);
    into.x1 = std::max(into.x1, r.x1);
    into.y1 = std::max(into.y1, r.y1);
}

}  // namespace strata_cpu
