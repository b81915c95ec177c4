#pragma once
// The record a StyleSheet object carries: the sheet of formats by selector
// that text fields attached to it lay their HTML out with. Fields share it,
// so a style set later reaches them at their next layout.
#include <memory>
#include <optional>

#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/text/style_sheet.hpp"

namespace pennon_avm2_flash {

struct StyleSheetRecord {
    std::shared_ptr<pennon_text::StyleSheet> sheet = std::make_shared<pennon_text::StyleSheet>();
    void trace(pennon_gc::Tracer&) const {}
};
using StyleSheetObjectData = avm2::PayloadObjectData<StyleSheetRecord>;

avm2::Result<avm2::Object> style_sheet_object_allocator(Context& cx, avm2::ClassObject cls);
// The sheet of a StyleSheet object; null for any other value.
std::shared_ptr<pennon_text::StyleSheet> style_sheet_of(Value v);
// The StyleSheet object a TextField object's styleSheet names (read from
// its slot, no script run); none without one or for another value.
std::optional<avm2::Object> text_field_style_sheet(Context& cx, Value field);

}  // namespace pennon_avm2_flash
