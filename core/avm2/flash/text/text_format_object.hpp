#pragma once
// The record a TextFormat object carries: a text format of the text model of
// its own. Text fields copy records in and out; they never share one.
#include <optional>

#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/text/text_format.hpp"

namespace pennon_avm2_flash {

struct TextFormatRecord {
    pennon_text::TextFormat format;
    void trace(pennon_gc::Tracer&) const {}
};
using TextFormatObjectData = avm2::PayloadObjectData<TextFormatRecord>;

avm2::Result<avm2::Object> text_format_allocator(Context& cx, avm2::ClassObject cls);

// The format of a TextFormat object; none for any other value.
std::optional<pennon_text::TextFormat> text_format_of(Value v);
// A new TextFormat object holding a copy of the format.
Result<Value> text_format_object(Context& cx, const pennon_text::TextFormat& format);

}  // namespace pennon_avm2_flash
