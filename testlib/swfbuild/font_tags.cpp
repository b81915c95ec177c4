/*
 * Builds the bodies of font tags, taking glyphs from a font file through FreeType. For each
 * character define_font_from_file loads the unscaled outline, the callbacks collect it in
 * Contours, and write_shape turns that into shape records and bounds. The metrics and kerning are
 * read while the face is open, and the tag is put together after it is closed. On a FreeType
 * failure the result has an empty body, which callers can test for.
 */
#include "swfbuild/font_tags.hpp"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

namespace swfbuild {
namespace {

struct Point {
    std::int32_t x = 0, y = 0;
};

// One glyph's records: contours of lines and quadratic curves, absolute
// points already in tag units with y down.
struct Contours {
    double scale = 1;
    struct Seg {
        bool curve = false;
        Point c, p;
    };
    struct Contour {
        Point start;
        std::vector<Seg> segs;
    };
    std::vector<Contour> contours;
    Point last;

    // Rounds absolute points rather than deltas, so the differences taken in write_shape add up
    // without drift. With a scale of 10, the point (3, 7) becomes (30, -70).
    Point map(const FT_Vector* v) const {
        return {static_cast<std::int32_t>(std::lround(v->x * scale)),
                static_cast<std::int32_t>(std::lround(-v->y * scale))};
    }
};

// FreeType passes the Contours back as the user pointer. It starts each contour with move_to, so
// the other callbacks can append to back(). Returning 0 lets the decomposition go on, and last
// keeps the current point for cubic_to.
int move_to(const FT_Vector* to, void* u) {
    auto* c = static_cast<Contours*>(u);
    c->contours.push_back({c->map(to), {}});
    c->last = c->map(to);
    return 0;
}
int line_to(const FT_Vector* to, void* u) {
    auto* c = static_cast<Contours*>(u);
    c->contours.back().segs.push_back({false, {}, c->map(to)});
    c->last = c->map(to);
    return 0;
}
int conic_to(const FT_Vector* ctl, const FT_Vector* to, void* u) {
    auto* c = static_cast<Contours*>(u);
    c->contours.back().segs.push_back({true, c->map(ctl), c->map(to)});
    c->last = c->map(to);
    return 0;
}
// A cubic as one quadratic through the mean of its controls.
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    auto* c = static_cast<Contours*>(u);
    const Point a = c->map(c1), b = c->map(c2), e = c->map(to), s = c->last;
    // The mean of the two control estimates (3a - s) / 2 and (3b - e) / 2. For s = 0, a = 10, b =
    // 20, e = 30 it gives (90 - 30) / 4 = 15.
    const Point q{(3 * (a.x + b.x) - (s.x + e.x)) / 4, (3 * (a.y + b.y) - (s.y + e.y)) / 4};
    c->contours.back().segs.push_back({true, q, e});
    c->last = e;
    return 0;
}

// Appends one glyph's shape and grows bounds over its points. Without contours, as for a space,
// bounds stays as passed in and the shape holds only the first byte and the end record.
void write_shape(Bytes& out, const Contours& g, Rect& bounds) {
    out.push_back(0x10);  // one fill bit, no line bits
    BitWriter w(out);
    Point pen;
    bool any = false;
    auto grow = [&](Point p) {
        if (!any) bounds = {p.x, p.x, p.y, p.y};
        any = true;
        bounds.x_min = std::min(bounds.x_min, p.x);
        bounds.x_max = std::max(bounds.x_max, p.x);
        bounds.y_min = std::min(bounds.y_min, p.y);
        bounds.y_max = std::max(bounds.y_max, p.y);
    };
    bool first = true;
    for (const auto& contour : g.contours) {
        // Style change: move to, and fill style 1 on the first.
        w.bit(false).bit(false).bit(false).bit(first).bit(false).bit(true);
        // The move is absolute, unlike the edges below, and its width goes into a five-bit field.
        const std::uint32_t n = std::max({sbits_for(contour.start.x), sbits_for(contour.start.y), 1u});
        w.ubits(5, n).sbits(n, contour.start.x).sbits(n, contour.start.y);
        // Later contours leave the fill bit clear, so the style chosen here stays in force for the
        // whole glyph.
        if (first) w.ubits(1, 1);
        first = false;
        pen = contour.start;
        grow(pen);
        for (const auto& s : contour.segs) {
            if (!s.curve) {
                const std::int32_t dx = s.p.x - pen.x, dy = s.p.y - pen.y;
                // Four bits store the width less 2, so a width of at least 2 is needed and 17 is
                // the largest that fits.
                const std::uint32_t b = std::max({sbits_for(dx), sbits_for(dy), 2u});
                w.bit(true).bit(true).ubits(4, b - 2).bit(true).sbits(b, dx).sbits(b, dy);
            } else {
                const std::int32_t cx = s.c.x - pen.x, cy = s.c.y - pen.y, ax = s.p.x - s.c.x, ay = s.p.y - s.c.y;
                const std::uint32_t b = std::max({sbits_for(cx), sbits_for(cy), sbits_for(ax), sbits_for(ay), 2u});
                w.bit(true).bit(false).ubits(4, b - 2).sbits(b, cx).sbits(b, cy).sbits(b, ax).sbits(b, ay);
                // A curve stays within the hull of its end points and control point, so including
                // the control covers it, though the box may be larger than the outline.
                grow(s.c);
            }
            pen = s.p;
            grow(pen);
        }
    }
    // Six zero bits end the shape. The flush then completes the byte, since glyph offsets count
    // whole bytes.
    w.bit(false).ubits(5, 0);
    w.flush();
}

}  // namespace

FontTagMade define_font_from_file(std::uint16_t id, std::span<const std::uint8_t> file, std::uint32_t face_index,
                                  const FontTagSpec& spec) {
    FontTagMade made;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) return made;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, file.data(), static_cast<FT_Long>(file.size()), static_cast<FT_Long>(face_index),
                           &face)) {
        FT_Done_FreeType(lib);
        return made;
    }
    const double em = spec.version >= 3 ? 20480.0 : 1024.0;
    // From version 3 on the em square is twenty times finer. A font with 2048 units per em gets a
    // scale of 10 there and 0.5 below it.
    const double scale = em / face->units_per_EM;
    auto units = [&](double v) { return static_cast<std::int32_t>(std::lround(v * scale)); };

    struct G {
        char32_t c;
        FT_UInt id;
        Bytes shape;
        FontTagGlyph made;
    };
    std::vector<G> glyphs;
    for (char32_t c : spec.chars) {
        const FT_UInt g = FT_Get_Char_Index(face, c);
        // Glyph 0 means the font lacks the character, and codes are stored in 16 bits. Skipped
        // characters leave no gap, so a glyph's index can differ from its position in spec.chars.
        if (g == 0 || c > 0xFFFF) continue;
        if (FT_Load_Glyph(face, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) continue;
        G out{c, g, {}, {}};
        Contours contours;
        contours.scale = scale;
        FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Decompose(&face->glyph->outline, &funcs, &contours);
        write_shape(out.shape, contours, out.made.bounds);
        out.made.code = static_cast<std::uint16_t>(c);
        out.made.advance = static_cast<std::int16_t>(units(static_cast<double>(face->glyph->metrics.horiAdvance)));
        glyphs.push_back(std::move(out));
    }
    // The face owns this table, so it must be read before FT_Done_Face. Descenders are negative in
    // the font and positive in the tag, hence the sign change.
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    made.ascent = hhea ? units(hhea->Ascender) : units(face->ascender);
    made.descent = hhea ? units(-hhea->Descender) : units(-face->descender);
    made.leading = hhea ? units(hhea->Line_Gap) : 0;
    if (FT_HAS_KERNING(face)) {
        // Tries each ordered pair, so 95 glyphs cost 9025 lookups; only nonzero values are kept.
        for (const auto& a : glyphs)
            for (const auto& b : glyphs) {
                FT_Vector k{};
                if (FT_Get_Kerning(face, a.id, b.id, FT_KERNING_UNSCALED, &k) == 0 && k.x != 0)
                    made.kerning.push_back({a.made.code, b.made.code, static_cast<std::int16_t>(units(k.x))});
            }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    ByteWriter w;
    std::uint8_t flags = 0x08 | 0x04;  // wide offsets, wide codes
    if (spec.with_layout) flags |= 0x80;
    if (spec.small_text) flags |= 0x20;
    if (spec.italic) flags |= 0x02;
    if (spec.bold) flags |= 0x01;
    w.u16(id).u8(flags).u8(1).u8(static_cast<std::uint8_t>(spec.name.size()));
    w.bytes({reinterpret_cast<const std::uint8_t*>(spec.name.data()), spec.name.size()});
    w.u16(static_cast<std::uint16_t>(glyphs.size()));
    // Offsets count from the offset table; the code table offset follows it.
    std::uint32_t at = static_cast<std::uint32_t>(4 * glyphs.size() + 4);
    for (const auto& g : glyphs) {
        w.u32(at);
        at += static_cast<std::uint32_t>(g.shape.size());
    }
    w.u32(at);
    for (const auto& g : glyphs) w.bytes(g.shape);
    // Codes, advances and bounds are parallel to the shapes, so these loops must all keep the
    // order of glyphs.
    for (const auto& g : glyphs) w.u16(g.made.code);
    if (spec.with_layout) {
        // Only the written values are clamped; made keeps the full ones. Without layout, the
        // metrics and kerning are still returned in made but left out of the tag.
        w.u16(static_cast<std::uint16_t>(std::clamp(made.ascent, 0, 0xFFFF)));
        w.u16(static_cast<std::uint16_t>(std::clamp(made.descent, 0, 0xFFFF)));
        w.i16(static_cast<std::int16_t>(made.leading));
        for (const auto& g : glyphs) w.i16(g.made.advance);
        for (const auto& g : glyphs) w.rect(g.made.bounds);
        w.u16(static_cast<std::uint16_t>(made.kerning.size()));
        for (const auto& k : made.kerning) w.u16(k.left).u16(k.right).i16(k.value);
    }
    made.body = w.take();
    for (auto& g : glyphs) made.glyphs.push_back(g.made);
    return made;
}

Bytes define_font_4(std::uint16_t id, std::string_view name, bool bold, bool italic,
                    std::span<const std::uint8_t> file) {
    ByteWriter w;
    std::uint8_t flags = 0;
    // The bit announces font data after the name, so it is set only when there is some.
    if (!file.empty()) flags |= 0x04;
    if (italic) flags |= 0x02;
    if (bold) flags |= 0x01;
    w.u16(id).u8(flags).str(name).bytes(file);
    return w.take();
}

Bytes define_font_name(std::uint16_t id, std::string_view name, std::string_view copyright) {
    ByteWriter w;
    w.u16(id).str(name).str(copyright);
    return w.take();
}

}  // namespace swfbuild
