#pragma once
// What a TextLine knows beside its text field: its block, its neighbours in
// the block's chain, its validity and its place in the block's text. Kept in
// the slots TextLine declares after userData, in this order.
#include <optional>

#include "core/avm2/flash/display/glue.hpp"

namespace pennon_avm2_flash::engine {

enum class LineSlot : std::uint8_t {
    TextBlock,
    PreviousLine,
    NextLine,
    Validity,
    Released,
    RawTextLength,
    BeginIndex,
    EndIndex,
    LineNumber,
    SpecifiedWidth,
};

// A TextLine's script object; none for any other value.
std::optional<avm2::Object> text_line_of(Context& cx, Value v);
Value line_slot(Context& cx, avm2::Object line, LineSlot s);
void set_line_slot(Context& cx, avm2::Object line, LineSlot s, Value v);
// The line's validity text ("valid", "invalid", ...).
bool line_validity_is(Context& cx, avm2::Object line, const char* name);

// Gives the line and every line after it "invalid", takes it out of its
// chain (joining its neighbours, moving the block's first line on) and
// clears its block and links.
void release_line(Context& cx, avm2::Object line);

}  // namespace pennon_avm2_flash::engine
