#pragma once
// The fonts a run of text is measured and drawn with, how layout reaches the
// movie's and the host's fonts, and the advance rule shared by measuring and
// box building.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/backend/fonts.hpp"
#include "core/font/font.hpp"
#include "wstr/common.hpp"

namespace pennon_font {
struct WindowsFace;
}

namespace pennon_text {

using pennon_font::Font;
using pennon_font::FontType;
using pennon_wstr::WStr;

struct TextSpan;

// Evaluation parameters of one run: sizes in Twips.
struct TextRunParams {
    std::int32_t size = 0;
    std::int32_t letter_spacing = 0;
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool kerning = false;
    bool subpixel_advances = false;
    bool normal_anti_alias = false;
};

struct WindowsMetrics {
    const pennon_font::WindowsFace* face = nullptr;
    float device_scale_y = 1.0f;
    float device_scale_length = 1.0f;
};

// A main font and the fonts tried, in order, for the characters it lacks.
// Fonts are borrowed from the library, which keeps them for as long as their
// movie or the player lives; a set made for missing fonts owns its empty font.
class FontSet {
public:
    FontSet() = default;
    FontSet(const Font* main, std::vector<const Font*> fallbacks, std::optional<WindowsMetrics> windows);
    // None when `fonts` is empty; else the first is the main font.
    static std::optional<FontSet> from_device_fonts(const std::vector<const Font*>& fonts,
                                                    std::optional<WindowsMetrics> windows);
    // One font without glyphs: text takes no space and draws nothing.
    static FontSet new_empty_font(const std::string& name, bool bold, bool italic, FontType type,
                                  std::optional<WindowsMetrics> windows = std::nullopt);

    const Font* main() const noexcept { return main_; }
    const std::vector<const Font*>& fallbacks() const noexcept { return fallbacks_; }
    const std::optional<WindowsMetrics>& windows() const noexcept { return windows_; }
    bool is_device() const noexcept { return main_->type == FontType::Device; }
    // Whether the font is this set's own (an empty font made for it); every
    // other font of a set lives in the library.
    bool owns(const Font* font) const noexcept { return owned_ && owned_.get() == font; }

    // The glyph for a character and the font that gave it: the main font first.
    std::pair<pennon_font::GlyphRef, const Font*> glyph_for(char32_t c) const;
    // Ascent and descent in Twips at a size in Twips.
    std::pair<std::int32_t, std::int32_t> ascent_descent(std::int32_t size) const;
    bool kerns(const TextRunParams& params) const;

    // The pen position after each code unit of `text` (a surrogate pair's
    // second unit repeats the first's); the last is the measure.
    void evaluate(WStr text, const TextRunParams& params, std::vector<std::int32_t>& out) const;
    std::int32_t measure(WStr text, const TextRunParams& params) const;

    friend bool operator==(const FontSet& a, const FontSet& b) noexcept {
        return a.main_ == b.main_ && a.fallbacks_ == b.fallbacks_;
    }

private:
    const Font* main_ = nullptr;
    std::vector<const Font*> fallbacks_;
    std::optional<WindowsMetrics> windows_;
    std::shared_ptr<const Font> owned_;
};

// Walks characters one at a time and gives the pen after each; a copy peeks
// ahead. Kerning with the next character is the caller's: it passes it in.
class PenWalker {
public:
    PenWalker(const FontSet& set, const TextRunParams& params);
    // The pen after `c`, `next` being the character that follows (none: 0).
    std::int32_t step(char32_t c, char32_t next);
    std::int32_t pen() const noexcept { return pen_; }

private:
    const FontSet* set_;
    const TextRunParams* params_;
    bool kerning_;
    std::int32_t spacing_rounded_;
    std::int64_t pen64_ = 0;
    double exact_ = 0.0;
    std::int32_t pen_ = 0;
};

// The character at `i` (pairs decoded, lone surrogates U+FFFD) and its length.
std::pair<char32_t, std::uint32_t> char_at(WStr text, std::uint32_t i);

// How layout reaches fonts: the library, the host and the stage.
class LayoutContext {
public:
    virtual ~LayoutContext() = default;
    // The field's movie's font of this name and style, or one registered for every movie.
    virtual const Font* get_embedded_font_by_name(const std::string& name, FontType type, bool bold, bool italic) = 0;
    virtual std::vector<const Font*> default_font(pennon_core::DefaultFont kind, bool bold, bool italic) = 0;
    virtual std::vector<const Font*> get_or_sort_device_fonts(const std::string& name, bool bold, bool italic) = 0;
    virtual FontSet with_char_fallbacks(const FontSet& set, WStr text, bool bold, bool italic) {
        (void)text, (void)bold, (void)italic;
        return set;
    }
    virtual bool installed_as_on_windows(const std::string& name, bool bold, bool italic) {
        (void)name, (void)bold, (void)italic;
        return false;
    }
    virtual std::pair<float, float> stage_scale() { return {1.0f, 1.0f}; }
    // Stays while every lookup above would answer as before; none when that
    // isn't known, and then nothing laid out is taken as still standing.
    virtual std::optional<std::uint64_t> fonts_revision() { return std::nullopt; }
    // A context that answers as this one and may be kept past this call, for
    // a layout made when first read; none: what is asked is laid out at once.
    virtual std::shared_ptr<LayoutContext> keep() { return nullptr; }
};

// Flags resolution raises in the layout it serves.
struct ResolveFlags {
    bool uses_windows_metrics = false;
    bool uses_device_font = false;
};

// The span's font name, then ", bold" and ", italic" as they apply.
std::string describe_font(const TextSpan& span);
const char* default_font_name(pennon_core::DefaultFont kind) noexcept;
// The font set for a span: embedded first unless `type` is Device, then the
// host's fonts through the span's comma-separated list and the defaults.
FontSet resolve_font(LayoutContext& ctx, const TextSpan& span, FontType type, float device_scale_y,
                     float device_scale_length, ResolveFlags& flags);
// The set for a device span of a text without characters, whose fonts give
// nothing but its line's height: when the span's first name is a stock
// Windows family, the family's metrics table has that height, and an empty
// font stands for the fonts no lookup was made for (a script's new field is
// laid out with its default font before it gets a format or a text). None
// otherwise: the fonts are resolved.
std::optional<FontSet> empty_text_font(const TextSpan& span, FontType type, float device_scale_y,
                                       float device_scale_length, ResolveFlags& flags);

}  // namespace pennon_text
