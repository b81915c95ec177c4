#include "core/display/field_strings.hpp"

#include <algorithm>

#include "core/display/kinds.hpp"

namespace pennon_display {
namespace {

struct Slot {
    GcErased LeafRecord::*string;
    std::uint64_t LeafRecord::*generation;
};

Slot slot_of(FieldString which) noexcept {
    switch (which) {
        case FieldString::Text: return {&LeafRecord::text_string, &LeafRecord::text_string_generation};
        case FieldString::Html: return {&LeafRecord::html_string, &LeafRecord::html_string_generation};
        case FieldString::Source: break;
    }
    return {&LeafRecord::html_source, &LeafRecord::html_source_generation};
}

}  // namespace

std::optional<AvmString> remembered_field_string(const DisplayObject& field, FieldString which,
                                                 std::uint64_t generation) {
    const auto [string, gen] = slot_of(which);
    const auto& leaf = *field.as<LeafRecord>();
    if (!(leaf.*string) || leaf.*gen != generation) return std::nullopt;
    return AvmString((leaf.*string).downcast_unchecked<pennon_common::avm_string::AvmStringRepr>());
}

void remember_field_string(pennon_gc::Mutation& mc, const DisplayObject& field, FieldString which,
                           std::uint64_t generation, AvmString s) {
    const auto [string, gen] = slot_of(which);
    auto& leaf = field.as<LeafRecord>().write(mc);
    leaf.*string = s.repr().erase();
    leaf.*gen = generation;
}

std::size_t known_prefix(std::optional<AvmString> old, AvmString s) noexcept {
    if (old && old->as_wstr().data() == s.as_wstr().data() && old->is_wide() == s.is_wide() && old->len() <= s.len())
        return old->len();
    return 0;
}

AvmString page_string(pennon_gc::Mutation& mc, pennon_wstr::WStr keep, pennon_wstr::WStr tail) {
    const std::uint64_t n = std::uint64_t{keep.len()} + tail.len();
    const std::uint64_t room = std::max<std::uint64_t>(n / 16, 4096);
    const std::uint64_t cap = std::min<std::uint64_t>(n + room, pennon_wstr::WStr::MAX_LEN);
    auto buf = pennon_wstr::WString::with_capacity(cap, keep.is_wide() || tail.is_wide());
    buf.push_str(keep);
    buf.push_str(tail);
    return AvmString::make(mc, std::move(buf));
}

}  // namespace pennon_display
