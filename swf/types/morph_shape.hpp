/*
 * Models a morph as two full shape states, start and end, under one shared id, version and flag
 * set, with pair types for single fills and gradients.
 */
#pragma once
// DefineMorphShape 1 and 2: a start and an end frame of one shape.
#include <cstdint>
#include <vector>

#include "swf/types/shape.hpp"

namespace swf::types {

struct MorphShape {
    Rectangle<Twips> shape_bounds;
    Rectangle<Twips> edge_bounds;
    // Entry i of the start's style lists morphs into entry i of the end's.
    std::vector<FillStyle> fill_styles;
    std::vector<LineStyle> line_styles;
    std::vector<ShapeRecord> shape;
    friend bool operator==(const MorphShape&, const MorphShape&) = default;
};

struct DefineMorphShape {
    std::uint16_t id = 0;
    std::uint8_t version = 0;
    ShapeFlag flags;
    MorphShape start;
    MorphShape end;
    friend bool operator==(const DefineMorphShape&, const DefineMorphShape&) = default;
};

struct MorphFillStylePair {
    FillStyle start;
    FillStyle end;
};

struct MorphGradientPair {
    Gradient start;
    Gradient end;
};

}  // namespace swf::types
