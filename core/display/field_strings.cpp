/*
 * Keeps a text field's script strings in slots of its leaf record, each stamped with a layout
 * generation, and builds pages in buffers with spare room at the end. Remembering a string
 * overwrites its slot and stamp, and a lookup succeeds only under an equal stamp. A new page is
 * first tried as an extension of the old one's buffer. The prefix check then recognises such a
 * page by its buffer address alone.
 */
#include "core/display/field_strings.hpp"

#include <algorithm>

#include "core/display/kinds.hpp"
#include "wstr/ops.hpp"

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
    if (!old || old->page_and_tail()) return 0;
    const auto parts = s.page_and_tail();
    const AvmString head = parts ? parts->page : s;
    // Equal start, equal unit width and a length no greater make the old string the first units of
    // the new one. Lengths 500 then 520 in one buffer give 500; 520 then 500 give 0.
    if (old->as_wstr().data() == head.as_wstr().data() && old->is_wide() == head.is_wide() && old->len() <= head.len())
        return old->len();
    return 0;
}

AvmString page_string(pennon_gc::Mutation& mc, pennon_wstr::WStr keep, pennon_wstr::WStr tail) {
    const std::uint64_t n = std::uint64_t{keep.len()} + tail.len();
    // 1000 units get 4096 spare, a capacity of 5096; 160000 units get a sixteenth, 10000, so
    // 170000.
    const std::uint64_t room = std::max<std::uint64_t>(n / 16, 4096);
    const std::uint64_t cap = std::min<std::uint64_t>(n + room, pennon_wstr::WStr::MAX_LEN);
    return AvmString::new_page(mc, keep, tail, static_cast<std::uint32_t>(cap));
}

AvmString next_page(pennon_gc::Mutation& mc, AvmString old, std::size_t keep, pennon_wstr::WStr tail) {
    const auto k = static_cast<std::uint32_t>(keep);
    if (auto page = AvmString::extend_page(mc, old, k, tail)) return *page;
    const pennon_wstr::WStr page = old.as_wstr();
    const pennon_wstr::WStr head = page.slice(0, k);
    // Only a page that goes on as the old one did grows its buffer twofold.
    const std::uint32_t kept = page.len() - k;
    if (tail.len() < kept || !pennon_wstr::ops::str_eq(page.slice_from(k), tail.slice(0, kept)))
        return page_string(mc, head, tail);
    // With 900 units kept of an old 1000, and a tail of 150 that begins with the old last 100, n
    // is 1050 and the capacity 2100.
    const std::uint64_t n = std::uint64_t{head.len()} + tail.len();
    const std::uint64_t cap = std::min<std::uint64_t>(2 * n, pennon_wstr::WStr::MAX_LEN);
    return AvmString::new_page(mc, head, tail, static_cast<std::uint32_t>(std::max<std::uint64_t>(cap, n)));
}

}  // namespace pennon_display
