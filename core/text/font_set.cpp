/*
 * Turns a span's font name into a set of fonts, then turns characters into pen positions in Twips.
 * resolve_font tries an embedded font, then the host's fonts for each listed name, then a default
 * kind, and ends in a set without glyphs, so its caller gets a set in any case. Such a set gives
 * each character to the first of its fonts that has a glyph for it, while kerning and the advance
 * rule come from the main font. evaluate and measure both drive PenWalker with the same decoding
 * and the same next character, so positions and totals agree.
 */
#include "core/text/font_set.hpp"

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "base/text.hpp"
#include "core/font/windows_metrics.hpp"
#include "core/text/text_format.hpp"
#include "core/text/twips_math.hpp"
#include "swf/value_types.hpp"
#include "wstr/utf8.hpp"

namespace pennon_text {
namespace {

constexpr const char* kFontSetLog = "text";

std::string utf8_of(WStr s) { return pennon_wstr::WStrToUtf8(s).to_utf8_lossy().into_string(); }

// Gives one part more than there are commas, so an empty name still yields one empty part and
// resolve_font can call parts.front() without a check. "a,,b" keeps its empty middle part.
std::vector<std::string> split_names(const std::string& name) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        auto comma = name.find(',', at);
        parts.push_back(name.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // A name without a comma is kept as written, outer blanks included; blanks are trimmed only
    // when the name is a list. " Arial" keeps its space, " Arial, Foo" becomes "Arial" and "Foo".
    if (parts.size() > 1)
        for (auto& p : parts) p = std::string(pennon::trim_ascii_space(p));
    return parts;
}

// Matches the whole part, case included: "_Sans" isn't a pseudo name and goes on to the device
// font lookup. The escaped names are UTF-8 bytes, as utf8_of produces them.
std::optional<pennon_core::DefaultFont> pseudo_name(const std::string& part) {
    using D = pennon_core::DefaultFont;
    if (part == "_sans") return D::Sans;
    if (part == "_serif") return D::Serif;
    if (part == "_typewriter") return D::Typewriter;
    if (part == "_\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF") return D::JapaneseGothic;  // _ゴシック
    if (part == "_\xE7\xAD\x89\xE5\xB9\x85") return D::JapaneseGothicMono;                      // _等幅
    if (part == "_\xE6\x98\x8E\xE6\x9C\x9D") return D::JapaneseMincho;                          // _明朝
    return std::nullopt;
}

// Chooses the default kind once no listed name gave a font. The named families must match exactly,
// then any name containing one of the two fragments counts as Mincho: "PMingLiU" gives
// JapaneseMincho, while "arial" in lower case falls through to Sans.
pennon_core::DefaultFont fallback_kind(const std::string& first) {
    using D = pennon_core::DefaultFont;
    if (first == "Arial") return D::Sans;
    if (first == "Times New Roman") return D::Serif;
    if (first == "Courier" || first == "Courier New" || first == "Consolas" || first == "NSimSun") return D::Typewriter;
    if (first.find("Ming") != std::string::npos || first.find("\xE6\x98\x8E") != std::string::npos)
        return D::JapaneseMincho;
    return D::Sans;
}

}  // namespace

// The set's methods read `main` without a null check, so it must point to a font before any of
// them is called.
FontSet::FontSet(const Font* main, std::vector<const Font*> fallbacks, std::optional<WindowsMetrics> windows)
    : main_(main), fallbacks_(std::move(fallbacks)), windows_(windows) {}

std::optional<FontSet> FontSet::from_device_fonts(const std::vector<const Font*>& fonts,
                                                  std::optional<WindowsMetrics> windows) {
    if (fonts.empty()) return std::nullopt;
    // Order carries meaning: from {A, B, C}, A sets kerning and metrics, and B and C only supply
    // glyphs A lacks. A single font leaves the fallbacks empty.
    return FontSet(fonts.front(), std::vector<const Font*>(fonts.begin() + 1, fonts.end()), windows);
}

// Windows metrics may still be passed in: the text then has no width, but its line gets a real
// height from ascent_descent.
FontSet FontSet::new_empty_font(const std::string& name, bool bold, bool italic, FontType type,
                                std::optional<WindowsMetrics> windows) {
    auto font =
        std::make_shared<Font>(Font::without_glyphs(pennon_font::FontDescriptor::from_parts(name, bold, italic), type));
    font->has_layout = true;
    // main_ points at the font that owned_ keeps alive. Copies of the set share that ownership, so
    // the pointer stays valid in them; since equality compares pointers, two empty sets made by
    // separate calls are never equal.
    FontSet set(font.get(), {}, windows);
    set.owned_ = std::move(font);
    return set;
}

std::pair<pennon_font::GlyphRef, const Font*> FontSet::glyph_for(char32_t c) const {
    if (auto g = main_->get_glyph_for_char(c)) return {std::move(g), main_};
    for (const Font* f : fallbacks_)
        if (auto g = f->get_glyph_for_char(c)) return {std::move(g), f};
    // The font is null exactly when the glyph is empty, so a caller must test the glyph before it
    // touches the font.
    return {pennon_font::GlyphRef(), nullptr};
}

// Three sources in order: the Windows face if there is one, zero for a main font without glyphs,
// else the main font's own metrics. The face comes first so that an empty font can still give a
// line its height.
std::pair<std::int32_t, std::int32_t> FontSet::ascent_descent(std::int32_t size) const {
    if (windows_ && windows_->face) {
        const auto& w = *windows_;
        // Unscaled output asks the face directly and skips the rounding of the scaled path.
        if (w.device_scale_y == 1.0f && w.device_scale_length == 1.0f) return w.face->ascent_descent(size);
        // The face is asked at the size the device shows, and its answer is scaled back to layout
        // units. With both scales at 1.5, size 240 (12 pixels) is asked as 360 (18 pixels), and an
        // ascent of 300 comes back as 200.
        auto device_size = to_twips(swf::Twips{size}.to_pixels() * w.device_scale_y);
        auto [a, d] = w.face->ascent_descent(device_size);
        return {round_half_away(a / static_cast<double>(w.device_scale_length)),
                round_half_away(d / static_cast<double>(w.device_scale_length))};
    }
    if (main_->glyph_source() == pennon_font::GlyphSource::Empty) return {0, 0};
    const auto& m = main_->metrics();
    // Font units become Twips and the fraction is cut, not rounded: at size 256 and scale 1024, an
    // ascent of 901 gives 225.25 and so 225.
    float k = static_cast<float>(size) / m.scale;
    return {trunc32(static_cast<float>(m.ascent) * k), trunc32(static_cast<float>(m.descent) * k)};
}

// A device font with kerning data kerns whatever the run asks for; the run's own switch counts
// only for the other font types.
bool FontSet::kerns(const TextRunParams& params) const {
    return main_->has_kerning_info() && (main_->type == FontType::Device || params.kerning);
}

// `i` must lie inside the text. The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = U+1F600
// with length 2. The length is never 0, so loops that advance by it always end.
std::pair<char32_t, std::uint32_t> char_at(WStr text, std::uint32_t i) {
    std::uint16_t u = text.at(i);
    // The bound keeps the read of the second unit inside the text when a high surrogate comes
    // last.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.len()) {
        std::uint16_t v = text.at(i + 1);
        if (v >= 0xDC00 && v <= 0xDFFF) return {0x10000 + ((char32_t(u) - 0xD800) << 10) + (v - 0xDC00), 2};
    }
    if (u >= 0xD800 && u <= 0xDFFF) return {0xFFFD, 1};
    return {u, 1};
}

// Keeps pointers to the set and the parameters, so both must outlive the walker and its copies.
// Whether to kern is settled once for the whole walk.
PenWalker::PenWalker(const FontSet& set, const TextRunParams& params)
    : set_(&set), params_(&params), kerning_(set.kerns(params)) {
    // Letter spacing in whole pixels, used by device fonts. Under the default rounding mode halves
    // go to the even pixel: 30 Twips (1.5 pixels) and 50 Twips (2.5 pixels) both become 40.
    spacing_rounded_ =
        trunc32(std::nearbyint(swf::Twips{params.letter_spacing}.to_pixels()) * swf::Twips::kTwipsPerPixel);
}

// Adds one character's advance by one of four rules. The rule depends on the main font and the
// parameters, so it stays the same for a whole walk.
std::int32_t PenWalker::step(char32_t c, char32_t next) {
    auto [glyph, font] = set_->glyph_for(c);
    // A character no font has leaves the pen where it was and gets no letter spacing either.
    if (!glyph) return pen_;
    double advance = glyph->advance;
    const Font* main = set_->main();
    // Added in font units, before scaling. The last character passes 0 as `next` and has no pair
    // to kern with.
    if (kerning_ && next != 0) advance += main->get_kerning_offset(c, next);
    // The advance is in the units of the font that gave the glyph, so that font's scale applies,
    // not the main font's.
    float scale = font->glyph_source() == pennon_font::GlyphSource::Empty ? 1.0f : font->scale();
    float x = static_cast<float>(params_->size) / scale * static_cast<float>(advance);
    std::int32_t x_int = trunc32(x);
    // Device text advances by whole pixels: 130 Twips is 6.5 pixels, rounded to 7, so 140.
    if (main->type == FontType::Device) {
        std::int64_t s =
            static_cast<std::int64_t>(round_half_away(swf::Twips{x_int}.to_pixels())) * swf::Twips::kTwipsPerPixel;
        // Negative spacing is left out where it would stop the pen or send it back: an advance of
        // 140 with spacing -120 gives 20, but with -160 it stays 140.
        if (s + spacing_rounded_ > 0) s += spacing_rounded_;
        pen64_ += s;
    } else if (params_->subpixel_advances) {
        // The sum keeps its fractions and only the pen is floored, so they add up along the run:
        // four advances of 100.5 end at 402, not 400.
        exact_ += static_cast<double>(params_->size) / scale * advance + params_->letter_spacing;
        // Converting a double outside the 64-bit range is undefined, so the sum is clamped first.
        // The pen is set here, not added to, because exact_ already holds the whole walk.
        pen64_ = static_cast<std::int64_t>(std::floor(std::clamp(exact_, -9.0e18, 9.0e18)));
    } else if (params_->normal_anti_alias && main->small_text) {
        // Rounds the advance up to a whole pixel: 100 stays 100, 101 becomes 120. Letter spacing
        // is added unrounded.
        std::int64_t up = (static_cast<std::int64_t>(x_int) + 19) / swf::Twips::kTwipsPerPixel;
        // Division truncates toward zero, so the formula above would give 0 for -30; this one
        // gives -1 pixel, the true ceiling.
        if (x_int < 0) up = -((-static_cast<std::int64_t>(x_int)) / swf::Twips::kTwipsPerPixel);
        pen64_ += up * swf::Twips::kTwipsPerPixel + params_->letter_spacing;
    } else {
        pen64_ += static_cast<std::int64_t>(x_int) + params_->letter_spacing;
    }
    // The running sum stays in 64 bits and is narrowed only for the answer, so a narrowed position
    // never feeds into the next step.
    pen_ = sat32(pen64_);
    return pen_;
}

void FontSet::evaluate(WStr text, const TextRunParams& params, std::vector<std::int32_t>& out) const {
    out.clear();
    out.reserve(text.len());
    PenWalker walker(*this, params);
    std::uint32_t i = 0;
    const std::uint32_t n = text.len();
    while (i < n) {
        auto [c, len] = char_at(text, i);
        // Decoded as a full character, so kerning sees a code point and not half of a pair; 0
        // marks the end of the text.
        char32_t next = i + len < n ? char_at(text, i + len).first : 0;
        std::int32_t pen = walker.step(c, next);
        // One entry per code unit keeps out[i] matched to text index i.
        for (std::uint32_t k = 0; k < len; ++k) out.push_back(pen);
        i += len;
    }
}

// The same walk as evaluate without the vector; a change to how one picks `next` must be made in
// the other too. Empty text measures 0.
std::int32_t FontSet::measure(WStr text, const TextRunParams& params) const {
    PenWalker walker(*this, params);
    std::uint32_t i = 0;
    const std::uint32_t n = text.len();
    while (i < n) {
        auto [c, len] = char_at(text, i);
        char32_t next = i + len < n ? char_at(text, i + len).first : 0;
        walker.step(c, next);
        i += len;
    }
    return walker.pen();
}

std::string describe_font(const TextSpan& span) {
    std::string s = utf8_of(span.font.get());
    if (span.bold) s += ", bold";
    if (span.italic) s += ", italic";
    return s;
}

const char* default_font_name(pennon_core::DefaultFont kind) noexcept {
    using D = pennon_core::DefaultFont;
    switch (kind) {
        case D::Sans: return "Sans";
        case D::Serif: return "Serif";
        case D::Typewriter: return "Typewriter";
        case D::JapaneseGothic: return "JapaneseGothic";
        case D::JapaneseGothicMono: return "JapaneseGothicMono";
        case D::JapaneseMincho: return "JapaneseMincho";
    }
    return "Sans";
}

std::optional<FontSet> empty_text_font(const TextSpan& span, FontType type, float device_scale_y,
                                       float device_scale_length, ResolveFlags& flags) {
    if (type != FontType::Device) return std::nullopt;
    const std::string name = utf8_of(span.font.get());
    const std::string first(pennon::trim_ascii_space(std::string_view(name).substr(0, name.find(','))));
    const auto family = pennon_font::windows_family_of(first);
    if (!family) return std::nullopt;
    // Picks the face in the family's row: 0 plain, 1 bold, 2 italic, 3 both. resolve_font uses the
    // same index.
    const std::size_t style = (span.bold ? 1 : 0) + (span.italic ? 2 : 0);
    const pennon_font::WindowsFace* face = pennon_font::FAMILIES[*family][style];
    if (!face) return std::nullopt;
    // Raised only after the last way out, so a caller that gets none and goes on to resolve_font
    // starts with its flags untouched.
    flags.uses_device_font = true;
    flags.uses_windows_metrics = true;
    return FontSet::new_empty_font(name, span.bold, span.italic, type,
                                   WindowsMetrics{face, device_scale_y, device_scale_length});
}

FontSet resolve_font(LayoutContext& ctx, const TextSpan& span, FontType type, float device_scale_y,
                     float device_scale_length, ResolveFlags& flags) {
    const std::string name = utf8_of(span.font.get());
    const bool bold = span.bold, italic = span.italic;
    std::optional<WindowsMetrics> windows;
    if (type != FontType::Device) {
        // The whole name is looked up here, commas included. A font without glyphs doesn't count,
        // and the search goes on to the host's fonts, then without Windows metrics.
        if (const Font* f = ctx.get_embedded_font_by_name(name, type, bold, italic);
            f && f->glyph_source() != pennon_font::GlyphSource::Empty)
            return FontSet(f, {}, std::nullopt);
        flags.uses_device_font = true;
    } else {
        flags.uses_device_font = true;
        std::string first(pennon::trim_ascii_space(std::string_view(name).substr(0, name.find(','))));
        const pennon_font::WindowsFace* face = nullptr;
        const std::size_t style = (bold ? 1 : 0) + (italic ? 2 : 0);
        // Only the first listed name decides the metrics, and they stay even when a later name
        // supplies the glyphs. A family of the table uses its own row.
        if (auto family = pennon_font::windows_family_of(first)) {
            face = pennon_font::FAMILIES[*family][style];
        } else if (pennon_font::is_stock_windows_font(first)) {
            // The face is already null; this branch keeps stock fonts without a table from
            // reaching the installed check below.
            face = nullptr;
        } else if (ctx.installed_as_on_windows(first, bold, italic)) {
            face = pennon_font::FAMILIES[1][style];
        }
        if (face) {
            flags.uses_windows_metrics = true;
            windows = WindowsMetrics{face, device_scale_y, device_scale_length};
        }
    }
    const auto parts = split_names(name);
    for (const auto& part : parts) {
        // A pseudo name ends the search either way: in "_sans,Arial", Arial is never tried, even
        // when the host has no default font.
        if (auto kind = pseudo_name(part)) {
            if (auto set = FontSet::from_device_fonts(ctx.default_font(*kind, bold, italic), windows)) return *set;
            PENNON_ERROR(kFontSetLog, "Known default device font not found: {}, text will be missing",
                         describe_font(span));
            // Made without Windows metrics, so the text gets neither width nor height.
            return FontSet::new_empty_font(name, bold, italic, type);
        }
        if (auto set = FontSet::from_device_fonts(ctx.get_or_sort_device_fonts(part, bold, italic), windows))
            return *set;
    }
    // The first name alone picks the kind: "Foo,Courier New" falls back to Sans.
    auto kind = fallback_kind(parts.front());
    if (auto set = FontSet::from_device_fonts(ctx.default_font(kind, bold, italic), windows)) return *set;
    PENNON_ERROR(kFontSetLog, "Fallback font not found ({}) for: {}, text will be missing", default_font_name(kind),
                 describe_font(span));
    return FontSet::new_empty_font(name, bold, italic, type);
}

}  // namespace pennon_text
