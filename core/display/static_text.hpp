#pragma once
// Static text (DefineText instances): instancing, its characters, and the
// snapshot of a container's static texts that scripts read.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/display/kinds.hpp"
#include "wstr/common.hpp"

namespace pennon_display {

// A new static text from the library's template: its base, its definition
// (shared), its render settings and its AS3 object slot.
DisplayObject instantiate_text(pennon_gc::Mutation& mc, const DisplayObject& tmpl);

// The characters the text's glyphs stand for; none when it has no records
// or its fonts can't say (fonts are not in the library yet).
std::optional<pennon_wstr::WString> static_text_chars(const DisplayObject& text);

struct TextSnapshotEntry {
    DisplayObject text;
    pennon_wstr::WString chars;
    // Index of its first character in all entries' characters together.
    std::uint32_t first = 0;
    void trace(pennon_gc::Tracer& t) const { t.visit(text); }
};

// The static texts of a container at one moment, in render order.
class TextSnapshot {
public:
    explicit TextSnapshot(std::vector<TextSnapshotEntry> entries) : entries_(std::move(entries)) {}
    static Gc<TextSnapshot> make(pennon_gc::Mutation& mc, const DisplayObject& container);

    // Characters [from, to) over all entries, clamped so that at least one is
    // taken; with `line_endings` a newline goes between two entries' parts.
    pennon_wstr::WString get_text(std::int32_t from, std::int32_t to, bool line_endings) const;
    const std::vector<TextSnapshotEntry>& entries() const { return entries_; }
    std::uint32_t total_len() const;

    void trace(pennon_gc::Tracer& t) const { t.visit(entries_); }

private:
    std::vector<TextSnapshotEntry> entries_;
};

}  // namespace pennon_display
