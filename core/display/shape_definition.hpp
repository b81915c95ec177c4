#pragma once
// A shape definition shared by every instance of a DefineShape character, and
// the shape kept as its tag bytes until something needs its records.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

#include "core/common/swf_movie.hpp"
#include "core/display/tessellation_cache.hpp"
#include "swf/error.hpp"
#include "swf/types/shape.hpp"

namespace pennon_display {

// A shape either parsed or as the body of its DefineShape tag. Parsing happens
// on the first `get` and is kept; a shape made without a tag is kept parsed.
class CompactShape {
public:
    CompactShape() : parsed_(swf::types::Shape{}) {}
    static CompactShape from_parsed(swf::types::Shape shape);
    // `body`: a DefineShape body (from the character id on) in its movie.
    static CompactShape from_tag(pennon_common::tag_utils::SwfSlice body, std::uint8_t shape_version);

    // The parsed shape; sets the used flag.
    const swf::types::Shape& get() const;
    // A fresh parse of the kept tag; a body that no longer parses gives an
    // empty shape after an error line.
    swf::types::Shape parse() const;

    bool used() const { return used_; }
    void clear_used() const { used_ = false; }
    bool is_parsed() const { return parsed_.has_value(); }
    std::uint8_t shape_version() const { return shape_version_; }

private:
    std::optional<pennon_common::tag_utils::SwfSlice> tag_;
    std::uint8_t shape_version_ = 1;
    mutable std::optional<swf::types::Shape> parsed_;
    mutable bool used_ = false;
};

struct GraphicShared {
    std::uint16_t id = 0;
    // From the tag's header; reading them needs no parse of the records.
    swf::Rectangle<swf::Twips> bounds{};
    swf::Rectangle<swf::Twips> edge_bounds{};
    CompactShape shape;
    // A DefineScalingGrid names this character.
    bool has_scaling_grid = false;
    // The meshes every instance draws; render data, not part of the definition.
    mutable TessellationCache meshes;

    // From a DefineShape body (versions 1-4): the id and bounds now, the
    // records when first needed. Fails when the header itself is cut short.
    static std::expected<std::shared_ptr<GraphicShared>, swf::Error> from_define_shape(
        pennon_common::tag_utils::SwfSlice body, std::uint8_t shape_version);
    static std::shared_ptr<GraphicShared> from_shape(swf::types::Shape shape);
};

}  // namespace pennon_display
