/*
 * Opens a font file's face through FreeType and turns its glyphs into paths, advances and kerning
 * in font units. Opening checks the file, chooses the vertical metrics and loads the 'kern' table.
 * After that a character leads to a glyph id, the id to a slot in a chunk of 64, and an empty slot
 * is filled by decomposing the outline through the callbacks. The lookups are const but write to
 * the id, glyph and kerning caches without a lock, so two threads must not use one face at once.
 */
#include "core/font/font_face.hpp"

#include <ft2build.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <fmt/format.h>

#include "base/try.hpp"

namespace pennon_font {
namespace {

FaceError reader_error(FT_Error e) { return FaceError{FaceError::Kind::Reader, e}; }

swf::Twips twips(FT_Pos v) {
    return swf::Twips{static_cast<std::int32_t>(std::clamp<FT_Pos>(v, INT32_MIN, INT32_MAX))};
}

// Font units with y up become twips with y down.
swf::Point<swf::Twips> point(const FT_Vector* v) {
    // The smallest FT_Pos has no positive counterpart, so it becomes the largest value. Other
    // values just change sign: 700 above the baseline becomes -700.
    const FT_Pos y = v->y == std::numeric_limits<FT_Pos>::min() ? std::numeric_limits<FT_Pos>::max() : -v->y;
    return {twips(v->x), twips(y)};
}

// Collects one glyph's contours from FreeType's callbacks. FreeType reports no end of a contour,
// so each is closed when the next one starts, and the last by build_glyph().
struct Outline {
    GlyphPath path;
    bool open = false;

    void add(GlyphPath::Op op, std::initializer_list<swf::Point<swf::Twips>> points) {
        GlyphPath::Command c;
        c.op = op;
        std::size_t i = 0;
        for (auto p : points) c.p[i++] = p;
        path.commands.push_back(c);
    }
    void close() {
        if (open) add(GlyphPath::Op::Close, {});
        open = false;
    }
};

int move_to(const FT_Vector* to, void* user) {
    auto* o = static_cast<Outline*>(user);
    o->close();
    o->add(GlyphPath::Op::MoveTo, {point(to)});
    o->open = true;
    return 0;
}
int line_to(const FT_Vector* to, void* user) {
    static_cast<Outline*>(user)->add(GlyphPath::Op::LineTo, {point(to)});
    return 0;
}
int conic_to(const FT_Vector* c, const FT_Vector* to, void* user) {
    static_cast<Outline*>(user)->add(GlyphPath::Op::QuadTo, {point(c), point(to)});
    return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<Outline*>(user)->add(GlyphPath::Op::CubicTo, {point(c1), point(c2), point(to)});
    return 0;
}

// Takes in control points as well as end points, so the box can be larger than the curve but never
// cuts it. The first point seeds all four edges, since starting from 0 would pull the origin in; a
// path without points gets a zero box.
void bound(GlyphPath& path) {
    bool any = false;
    std::int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const auto& c : path.commands) {
        const int n = c.op == GlyphPath::Op::Close     ? 0
                      : c.op == GlyphPath::Op::QuadTo  ? 2
                      : c.op == GlyphPath::Op::CubicTo ? 3
                                                       : 1;
        for (int i = 0; i < n; ++i) {
            const std::int32_t x = c.p[i].x.get(), y = c.p[i].y.get();
            if (!any) {
                x0 = x1 = x;
                y0 = y1 = y;
                any = true;
            }
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    path.bounds = {swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
}

}  // namespace

// One FreeType library for every face: setting one up costs its modules, and
// a page of device fonts opens dozens of faces. Faces are used on one thread
// each; only opening and closing one touches the library, under its lock.
struct FreeTypeLibrary {
    FT_Library lib = nullptr;
    std::mutex lock;
    ~FreeTypeLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};

namespace {

// Created on first use and shared from then on. A failed setup is not stored, so the next call
// tries again.
std::expected<std::shared_ptr<FreeTypeLibrary>, FaceError> shared_library() {
    static std::mutex made_lock;
    static std::shared_ptr<FreeTypeLibrary> made;
    std::lock_guard hold(made_lock);
    if (made) return made;
    auto l = std::make_shared<FreeTypeLibrary>();
    if (auto e = FT_Init_FreeType(&l->lib)) return std::unexpected(reader_error(e));
    made = l;
    return made;
}

}  // namespace

struct FontFace::Ft {
    std::shared_ptr<FreeTypeLibrary> library;  // outlives the face, whichever static goes first
    FT_Face face = nullptr;
    ~Ft() {
        if (!face) return;
        // The guard unlocks at the end of this body, before the library member is released, so the
        // mutex still exists then.
        std::lock_guard hold(library->lock);
        FT_Done_Face(face);
    }
};

// Defined here, where Ft is complete, as deleting through the unique_ptr requires.
FontFace::~FontFace() = default;

std::string face_error_text(const FaceError& e) {
    switch (e.kind) {
        case FaceError::Kind::NotSfnt: return "not a TrueType or OpenType font";
        case FaceError::Kind::NoHorizontalHeader: return "the font has no horizontal header";
        case FaceError::Kind::Reader: break;
    }
    if (const char* s = FT_Error_String(e.reader_code)) return s;
    return fmt::format("FreeType error {}", e.reader_code);
}

std::expected<std::shared_ptr<FontFace>, FaceError> FontFace::open(FontFileData data, std::uint32_t font_index) {
    if (!data || data->empty()) return std::unexpected(reader_error(FT_Err_Invalid_Stream_Operation));
    // FreeType reads a face index beyond 16 bits as a named instance.
    if (font_index > 0xFFFF) return std::unexpected(reader_error(FT_Err_Invalid_Argument));
    auto ft = std::make_unique<Ft>();
    ft->library = PENNON_TRY(shared_library());
    {
        std::lock_guard hold(ft->library->lock);
        if (auto e = FT_New_Memory_Face(ft->library->lib, data->data(), static_cast<FT_Long>(data->size()),
                                        static_cast<FT_Long>(font_index), &ft->face))
            return std::unexpected(reader_error(e));
    }
    FT_Face face = ft->face;
    if (!FT_IS_SFNT(face)) return std::unexpected(FaceError{FaceError::Kind::NotSfnt, 0});
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (!hhea || face->units_per_EM == 0) return std::unexpected(FaceError{FaceError::Kind::NoHorizontalHeader, 0});
    // FreeType marks an absent OS/2 table with version 0xFFFF.
    const bool has_os2 = os2 && os2->version != 0xFFFF;
    std::int16_t ascender;
    std::int16_t descender;
    std::int16_t line_gap;
    // Bit 7 of fsSelection, defined from OS/2 version 4 on, asks for the typographic metrics.
    if (has_os2 && os2->version >= 4 && (os2->fsSelection & 0x80)) {
        ascender = os2->sTypoAscender;
        descender = os2->sTypoDescender;
        line_gap = os2->sTypoLineGap;
    } else {
        ascender = hhea->Ascender;
        descender = hhea->Descender;
        line_gap = hhea->Line_Gap;
        // A zero from hhea falls back to the typographic value, then to the Windows one; the line
        // gap stays hhea's.
        if (ascender == 0 && has_os2) {
            ascender = os2->sTypoAscender;
            if (ascender == 0) ascender = static_cast<std::int16_t>(os2->usWinAscent);
        }
        if (descender == 0 && has_os2) {
            descender = os2->sTypoDescender;
            // usWinDescent is positive downwards, so it is negated to match the other two sources:
            // 400 becomes -400, and the sign flip below stores 400.
            if (descender == 0) descender = static_cast<std::int16_t>(0u - os2->usWinDescent);
        }
    }
    std::shared_ptr<FontFace> f(new FontFace());
    f->ascender = ascender;
    f->descender = static_cast<std::int16_t>(static_cast<std::uint16_t>(0u - static_cast<std::uint16_t>(descender)));
    f->leading = line_gap;
    f->scale = static_cast<float>(face->units_per_EM);
    f->num_glyphs_ = static_cast<std::uint32_t>(std::max<FT_Long>(face->num_glyphs, 0));
    // Rounded up to whole chunks: 65 glyphs need (65 + 63) / 64 = 2.
    f->glyphs_.resize((f->num_glyphs_ + 63) / 64);
    FT_ULong kern_len = 0;
    // The first call passes no buffer and just learns the length. A missing or unreadable table is
    // no error; the face opens without it.
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &kern_len) == 0 && kern_len > 0) {
        std::vector<std::uint8_t> kern(kern_len);
        if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, kern.data(), &kern_len) == 0)
            f->kern_ = KernTable::parse(std::move(kern));
    }
    f->ft_ = std::move(ft);
    f->data_ = std::move(data);
    f->font_index_ = font_index;
    return f;
}

std::optional<std::uint16_t> FontFace::glyph_id(char32_t c) const {
    if (auto it = glyph_ids_.find(c); it != glyph_ids_.end()) return it->second;
    std::optional<std::uint16_t> id;
    // Glyph 0 is the missing-glyph entry, so it counts as no glyph, as does an id beyond 16 bits.
    const FT_UInt g = FT_Get_Char_Index(ft_->face, c);
    if (g != 0 && g <= 0xFFFF) id = static_cast<std::uint16_t>(g);
    glyph_ids_.emplace(c, id);
    return id;
}

std::optional<std::optional<std::uint16_t>> FontFace::cached_glyph_id(char32_t c) const {
    if (auto it = glyph_ids_.find(c); it != glyph_ids_.end()) return it->second;
    return std::nullopt;
}

std::shared_ptr<const Glyph> FontFace::get_glyph(char32_t c) const {
    const auto id = glyph_id(c);
    if (!id) return nullptr;
    const std::size_t chunk = *id / 64;
    if (chunk >= glyphs_.size()) return nullptr;
    auto& cell = glyphs_[chunk];
    if (!cell) cell = std::make_unique<GlyphChunk>();
    // Marked even when the glyph is already built, because release_unused_glyphs() goes by these
    // bits. Id 130 falls in chunk 2, slot 2.
    cell->used |= std::uint64_t{1} << (*id % 64);
    auto& slot = cell->slots[*id % 64];
    if (slot) return slot;
    auto built = build_glyph(*id, c);
    if (!built) {
        // Turns the cached id into a miss, so later calls stop at glyph_id() instead of trying to
        // build again.
        glyph_ids_[c] = std::nullopt;
        return nullptr;
    }
    slot = std::move(built);
    return slot;
}

std::shared_ptr<const Glyph> FontFace::build_glyph(std::uint16_t id, char32_t c) const {
    FT_Face face = ft_->face;
    FT_Fixed advance = 0;
    const bool has_advance = FT_Get_Advance(face, id, FT_LOAD_NO_SCALE, &advance) == 0;
    auto glyph = std::make_shared<Glyph>();
    glyph->character = c;
    const bool loaded = FT_Load_Glyph(face, id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0;
    if (loaded && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_contours > 0) {
        Outline o;
        FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
        if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &o) == 0 && !o.path.commands.empty()) {
            o.close();
            bound(o.path);
            // When the font gives no advance, the width of the outline's box stands in.
            glyph->advance = has_advance ? static_cast<std::int32_t>(advance)
                                         : o.path.bounds.x_max.get() - o.path.bounds.x_min.get();
            glyph->shape = std::make_shared<const GlyphPath>(std::move(o.path));
            return glyph;
        }
    }
    // A space typically lands here: an advance without contours gives a glyph without a shape.
    // With neither, there is no glyph.
    if (!has_advance) return nullptr;
    glyph->advance = static_cast<std::int32_t>(advance);
    return glyph;
}

std::int32_t FontFace::get_kerning_offset(char32_t left, char32_t right) const {
    if (!kern_.might_have_kerning()) return 0;
    const auto l = glyph_id(left);
    const auto r = glyph_id(right);
    if (!l || !r) return 0;
    // Glyph ids, not characters, make the key: left 36 and right 57 give 36 << 16 | 57 = 2359353.
    const std::uint32_t key = static_cast<std::uint32_t>(*l) << 16 | *r;
    if (auto it = kerning_.find(key); it != kerning_.end()) return it->second;
    const std::int32_t v = kern_.lookup(*l, *r).value_or(0);
    // A pair the table lacks is cached as 0, so it is searched for once.
    kerning_.emplace(key, v);
    return v;
}

std::size_t FontFace::release_unused_glyphs() {
    std::size_t dropped = 0;
    for (auto& chunk : glyphs_) {
        if (!chunk) continue;
        // Clearing the marks starts a new round: a glyph asked for before this call survives it,
        // but goes at the next unless asked for again. With marks 0b101 and slots 0 to 2 filled,
        // slot 1 is dropped. Whoever still shares a dropped glyph keeps it alive.
        const std::uint64_t used = std::exchange(chunk->used, 0);
        for (std::size_t k = 0; k < 64; ++k) {
            if ((used >> k & 1) == 0 && chunk->slots[k]) {
                chunk->slots[k].reset();
                ++dropped;
            }
        }
    }
    return dropped;
}

}  // namespace pennon_font
