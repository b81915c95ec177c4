/*
 * Builds static texts from their definitions, turns their glyph indices back into characters,
 * tests a point against glyph outlines, and collects a container's texts into a snapshot that can
 * be read by character range. A parsed definition is shared by the instances made from it, and
 * both the character and the hit code walk its records in order, since a record may leave out
 * values that then carry over from earlier ones. Fonts are looked up through the update context on
 * each call and are not stored here. A snapshot copies the characters when it is made, so reading
 * it later needs no font.
 */
#include "core/display/static_text.hpp"

#include <algorithm>
#include <limits>

#include "base/try.hpp"
#include "core/display/ops.hpp"
#include "core/font/font.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/player_seams.hpp"
#include "render/hit_test.hpp"
#include "swf/read.hpp"

namespace pennon_display {

namespace {

const pennon_font::Font* find_font(UpdateContext& ctx, const DisplayObject& text, std::uint16_t id) {
    // Without the library's fonts every font counts as missing.
    auto* fonts = ctx.seams ? ctx.seams->static_text_fonts.get() : nullptr;
    return fonts ? fonts->font(ctx, text, id) : nullptr;
}

// False for a missing font as well, so callers that must tell the two cases apart test for null
// first.
bool in_memory(const pennon_font::Font* font) {
    return font && font->glyph_source() == pennon_font::GlyphSource::Memory;
}

// Adds in 64 bits and saturates, since signed 32-bit overflow would be undefined: 2147483637 + 100
// gives 2147483647.
std::int32_t advanced(std::int32_t x, std::int32_t advance) {
    std::int64_t sum = std::int64_t{x} + advance;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::expected<std::shared_ptr<TextShared>, swf::Error> TextShared::from_define_text(swf::read::Reader& body,
                                                                                    std::uint8_t version) {
    // A read error returns from here, before any shared definition is allocated.
    auto text = PENNON_TRY(body.read_define_text(version));
    auto shared = std::make_shared<TextShared>();
    shared->id = text.id;
    shared->bounds = text.bounds;
    shared->text_matrix = pennon_render::Matrix::from_swf(text.matrix);
    shared->records = std::move(text.records);
    return shared;
}

DisplayObject instantiate_text(pennon_gc::Mutation& mc, const DisplayObject& tmpl) {
    const auto& from = *tmpl.as<StaticTextRecord>();
    auto made = mc.alloc<StaticTextRecord>(tmpl.base().movie, from.shared);
    auto& to = made.write(mc);
    clone_base(to, from);
    to.render_settings = from.render_settings;
    to.grid_fit = from.grid_fit;
    return DisplayObject(Kind::Text, made);
}

std::optional<pennon_wstr::WString> static_text_chars(UpdateContext& ctx, const DisplayObject& text) {
    const auto& records = text.as<StaticTextRecord>()->shared->records;
    // Later records may inherit the font, but the first has nothing to inherit from.
    if (records.empty() || !records.front().font_id) return std::nullopt;
    pennon_wstr::WString out;
    std::uint16_t font_id = *records.front().font_id;
    const pennon_font::Font* font = find_font(ctx, text, font_id);
    for (const auto& record : records) {
        if (record.font_id && *record.font_id != font_id) {
            font_id = *record.font_id;
            font = find_font(ctx, text, font_id);
        }
        // A missing font voids the whole text, even after characters were collected, while a font
        // whose glyphs are not in memory merely adds nothing.
        if (!font) return std::nullopt;
        if (!in_memory(font)) continue;
        const auto& glyphs = font->glyphs();
        for (const auto& entry : record.glyphs)
            if (entry.index < glyphs.size()) out.push_char(glyphs[entry.index].character);
    }
    if (out.is_empty()) return std::nullopt;
    return out;
}

bool static_text_glyph_hit(UpdateContext& ctx, const DisplayObject& text, Point global,
                           const pennon_render::Matrix& local_to_global) {
    const auto& shared = *text.as<StaticTextRecord>()->shared;
    // The point goes back through the placement first and the text matrix second. If either has no
    // inverse, the text covers no area and nothing can be hit.
    auto to_local = invert(local_to_global);
    if (!to_local) return false;
    auto to_text = invert(shared.text_matrix);
    if (!to_text) return false;
    const Point p = *to_text * (*to_local * global);
    // Stage space into text space, for the stroke widths of the glyph test.
    const pennon_render::Matrix stage_to_text = *to_text * *to_local;

    // These values outlive a record: one that omits an offset, height or font continues with the
    // last one, and x also continues from the last glyph's advance.
    std::uint16_t font_id = 0;
    swf::Twips height{0};
    std::int32_t x = 0, y = 0;
    // Empty at first, so that even font id 0 triggers a lookup for the first record.
    std::optional<std::uint16_t> looked_up;
    const pennon_font::Font* font = nullptr;
    for (const auto& record : shared.records) {
        if (record.x_offset) x = record.x_offset->get();
        if (record.y_offset) y = record.y_offset->get();
        if (record.height) height = *record.height;
        if (record.font_id) font_id = *record.font_id;
        if (looked_up != font_id) {
            font = find_font(ctx, text, font_id);
            looked_up = font_id;
        }
        if (!in_memory(font)) continue;
        const auto& glyphs = font->glyphs();
        // Scales font units to text height: height 240 with a font scale of 1024 gives 0.234375.
        const float s = static_cast<float>(height.get()) / font->scale();
        for (const auto& entry : record.glyphs) {
            if (entry.index >= glyphs.size()) continue;
            pennon_render::Matrix glyph_matrix;
            glyph_matrix.a = s;
            glyph_matrix.d = s;
            glyph_matrix.tx = swf::Twips{x};
            glyph_matrix.ty = swf::Twips{y};
            // A glyph scaled to nothing ends the whole test.
            auto to_glyph = invert(glyph_matrix);
            if (!to_glyph) return false;
            const Point gp = *to_glyph * p;
            const auto& glyph = glyphs[entry.index];
            // A glyph without an outline cannot be hit, but its advance below still moves the pen.
            if (auto* outline = glyph.swf_shape()) {
                auto made = outline->shape_and_hull(glyph.bounds);
                // The cheap bounds check runs first. The matrix passed on leads from stage space
                // to glyph units, matching the space of the point.
                if (rect_contains(made.shape->shape_bounds, gp) &&
                    pennon_render::shape_hit_test(*made.shape, {gp.x.get(), gp.y.get()}, *to_glyph * stage_to_text))
                    return true;
            }
            x = advanced(x, entry.advance);
        }
    }
    return false;
}

Gc<TextSnapshot> TextSnapshot::make(UpdateContext& ctx, const DisplayObject& container) {
    std::vector<TextSnapshotEntry> entries;
    std::uint32_t total = 0;
    // An object that is not a container yields an empty snapshot. Only direct children are looked
    // at; nested containers are not entered.
    if (const auto* c = container_of(container)) {
        auto list = c->render_list();
        for (const auto& child : *list) {
            if (child.kind() != Kind::Text) continue;
            auto chars = static_text_chars(ctx, child);
            if (!chars) continue;
            // The length is taken before the characters are moved away. Texts of 3 and 2
            // characters get first indices 0 and 3.
            std::uint32_t len = chars->len();
            entries.push_back(TextSnapshotEntry{child, std::move(*chars), total});
            total += len;
        }
    }
    return ctx.mc.alloc<TextSnapshot>(std::move(entries));
}

std::uint32_t TextSnapshot::total_len() const {
    std::uint32_t total = 0;
    for (const auto& e : entries_) total += e.chars.len();
    return total;
}

pennon_wstr::WString TextSnapshot::get_text(std::int32_t from, std::int32_t to, bool line_endings) const {
    pennon_wstr::WString out;
    std::int64_t total = total_len();
    // Without this return the clamp below would have an upper bound of -1 under a lower bound of
    // 0, which is undefined.
    if (total == 0) return out;
    std::int64_t start = std::clamp<std::int64_t>(from, 0, total - 1);
    std::int64_t end = std::clamp<std::int64_t>(to, 0, total);
    // Keeps the range from being empty or reversed: with 5 characters, from 2 to 2 becomes [2, 3),
    // and from 9 to 9 becomes [4, 5).
    end = std::max(end, start + 1);
    bool first = true;
    for (const auto& e : entries_) {
        std::int64_t lo = e.first, len = e.chars.len(), hi = lo + len;
        if (hi <= start || lo >= end) continue;
        if (!first && line_endings) out.push(u'\n');
        first = false;
        // Range [2, 4) over "abc" and "de" slices [2, 3) and [0, 1), giving "cd", or "c" and "d"
        // with a newline between. Newlines are not counted in the indices.
        auto a = static_cast<std::uint32_t>(std::max<std::int64_t>(start - lo, 0));
        auto b = static_cast<std::uint32_t>(std::min<std::int64_t>(end - lo, len));
        out.push_str(e.chars.as_wstr().slice(a, b));
    }
    return out;
}

}  // namespace pennon_display
