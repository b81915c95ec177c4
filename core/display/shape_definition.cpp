/*
 * Builds shape definitions and puts off parsing their records. from_define_shape reads only the id
 * and bounds at the head of the tag and keeps the body, which the first get turns into a parsed
 * shape. A definition made from a parsed shape holds no tag and never reaches parse through get.
 */
#include "core/display/shape_definition.hpp"

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/try.hpp"
#include "swf/read.hpp"

namespace pennon_display {

namespace {
constexpr const char* kShapeDefinitionTarget = "pennon_display::shape";
}

CompactShape CompactShape::from_parsed(swf::types::Shape shape) {
    CompactShape s;
    s.shape_version_ = shape.version;
    s.parsed_ = std::move(shape);
    return s;
}

CompactShape CompactShape::from_tag(pennon_common::tag_utils::SwfSlice body, std::uint8_t shape_version) {
    CompactShape s;
    s.tag_ = std::move(body);
    s.shape_version_ = shape_version;
    // The default constructor fills parsed_ with an empty shape; left in place, get would return
    // it and never read the tag.
    s.parsed_.reset();
    return s;
}

const swf::types::Shape& CompactShape::get() const {
    used_ = true;
    if (!parsed_) {
        parsed_ = parse();
        if (!parsed_) pennon::panic("shape was just parsed");
    }
    return *parsed_;
}

swf::types::Shape CompactShape::parse() const {
    if (!tag_) pennon::panic("a shape without a tag is kept parsed");
    swf::read::Reader reader(tag_->data(), tag_->swf_version);
    auto shape = reader.read_define_shape(shape_version_);
    if (shape) return std::move(*shape);
    // When get made the call it keeps the empty shape built below, so further calls to get neither
    // parse nor log again.
    PENNON_ERROR(kShapeDefinitionTarget, "Shape no longer parses: {}", shape.error());
    swf::types::Shape empty;
    empty.version = shape_version_;
    empty.id = 0;
    empty.shape_bounds = {swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF}, swf::Twips{0x7FFFFFF}};
    empty.edge_bounds = empty.shape_bounds;
    empty.flags.bits = 0;
    return empty;
}

std::expected<std::shared_ptr<GraphicShared>, swf::Error> GraphicShared::from_define_shape(
    pennon_common::tag_utils::SwfSlice body, std::uint8_t shape_version) {
    swf::read::Reader reader(body.data(), body.swf_version);
    auto shared = std::make_shared<GraphicShared>();
    auto id = PENNON_TRY(reader.read_u16());
    auto bounds = PENNON_TRY(reader.read_rectangle());
    shared->id = id;
    shared->bounds = bounds;
    // Before version 4 the header has a single rectangle, which serves as both bounds. From
    // version 4 a second one follows and replaces the edge bounds.
    shared->edge_bounds = bounds;
    if (shape_version >= 4) {
        auto edges = PENNON_TRY(reader.read_rectangle());
        shared->edge_bounds = edges;
    }
    // Moved only after the last read, since the reader works on the body's data.
    shared->shape = CompactShape::from_tag(std::move(body), shape_version);
    return shared;
}

std::shared_ptr<GraphicShared> GraphicShared::from_shape(swf::types::Shape shape) {
    auto shared = std::make_shared<GraphicShared>();
    shared->id = shape.id;
    shared->bounds = shape.shape_bounds;
    shared->edge_bounds = shape.edge_bounds;
    // Comes last because the move empties the shape that the id and bounds above are taken from.
    shared->shape = CompactShape::from_parsed(std::move(shape));
    return shared;
}

}  // namespace pennon_display
