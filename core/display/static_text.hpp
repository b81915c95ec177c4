#pragma once
// Static text (DefineText instances): instancing, its characters, and the
// snapshot of a container's static texts that scripts read.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/display/kinds.hpp"
#include "wstr/common.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_display {

// A new static text from the library's template: its base, its definition
// (shared), its render settings and its AS3 object slot.
DisplayObject instantiate_text(pennon_gc::Mutation& mc, const DisplayObject& tmpl);

// The characters the text's glyphs stand for, from the fonts of its movie's
// library. None when it has no records, its first record names no font, a
// record names a font the library lacks, or no glyph gives a character.
std::optional<pennon_wstr::WString> static_text_chars(pennon_core::UpdateContext& ctx, const DisplayObject& text);

// Whether a glyph of the text lies under `global` (stage twips), the text
// placed by `local_to_global`. The caller has checked the bounds.
bool static_text_glyph_hit(pennon_core::UpdateContext& ctx, const DisplayObject& text, Point global,
                           const pennon_render::Matrix& local_to_global);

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
    static Gc<TextSnapshot> make(pennon_core::UpdateContext& ctx, const DisplayObject& container);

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
