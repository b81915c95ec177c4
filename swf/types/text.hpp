/*
 * Holds the text, font, label, sprite, script and asset tags as plain data with no behaviour. Tags
 * refer to each other by number: a TextRecord names a font by id and its glyphs by index, and a
 * FontInfo supplies codes for the Font with the same id. Sprite tags and script bytes stay
 * undecoded spans, which dangle once the buffer behind them is gone.
 */
#pragma once
// Static and edit texts, device-font tags, labels and scenes, sprites, script
// tags, symbol classes, asset sharing, script limits and scaling grids.
// Strings and byte views borrow the tag body.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "swf/swf_str.hpp"
#include "swf/types/shape.hpp"
#include "swf/value_types.hpp"

namespace swf::types {

// index is a position in the font's glyph table, not a character code.
struct GlyphEntry {
    std::uint32_t index = 0;
    std::int32_t advance = 0;
    friend constexpr bool operator==(const GlyphEntry&, const GlyphEntry&) = default;
};

// An empty optional means no change: the font, colour or height of the preceding record carries
// on.
struct TextRecord {
    std::optional<std::uint16_t> font_id;
    std::optional<Color> color;
    std::optional<Twips> x_offset;
    std::optional<Twips> y_offset;
    std::optional<Twips> height;
    std::vector<GlyphEntry> glyphs;
};

// DefineText (version 1) and DefineText2 (version 2).
struct Text {
    std::uint16_t id = 0;
    Rectangle<Twips> bounds;
    Matrix matrix;
    std::vector<TextRecord> records;
};

enum class TextAlign : std::uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

struct TextLayout {
    TextAlign align = TextAlign::Left;
    Twips left_margin;
    Twips right_margin;
    Twips indent;
    Twips leading;
};

// Only constants live here: EditText::flags is a bare integer and is masked by hand, so 0x0024
// means HAS_TEXT_COLOR and MULTILINE.
struct EditTextFlag {
    static constexpr std::uint16_t HAS_FONT = 0x0001;
    static constexpr std::uint16_t HAS_MAX_LENGTH = 0x0002;
    static constexpr std::uint16_t HAS_TEXT_COLOR = 0x0004;
    static constexpr std::uint16_t READ_ONLY = 0x0008;
    static constexpr std::uint16_t PASSWORD = 0x0010;
    static constexpr std::uint16_t MULTILINE = 0x0020;
    static constexpr std::uint16_t WORD_WRAP = 0x0040;
    static constexpr std::uint16_t HAS_TEXT = 0x0080;
    static constexpr std::uint16_t USE_OUTLINES = 0x0100;
    static constexpr std::uint16_t HTML = 0x0200;
    static constexpr std::uint16_t WAS_STATIC = 0x0400;
    static constexpr std::uint16_t BORDER = 0x0800;
    static constexpr std::uint16_t NO_SELECT = 0x1000;
    static constexpr std::uint16_t HAS_LAYOUT = 0x2000;
    static constexpr std::uint16_t AUTO_SIZE = 0x4000;
    static constexpr std::uint16_t HAS_FONT_CLASS = 0x8000;
};

// font_id, color and max_length are not optional, so their defaults look like real values; the
// HAS_ bits in flags tell whether the tag gave them.
struct EditText {
    std::uint16_t id = 0;
    Rectangle<Twips> bounds;
    std::uint16_t flags = 0;
    std::uint16_t font_id = 0;
    std::optional<SwfStr> font_class;
    Twips height;
    Color color = Color::black();
    std::uint16_t max_length = 0;
    std::optional<TextLayout> layout;
    SwfStr variable_name;
    std::optional<SwfStr> initial_text;
};

enum class TextGridFit : std::uint8_t { None = 0, Pixel = 1, SubPixel = 2 };

struct CsmTextSettings {
    std::uint16_t id = 0;
    bool use_advanced_rendering = false;
    TextGridFit grid_fit = TextGridFit::None;
    float thickness = 0;
    float sharpness = 0;
};

// DefineFontInfo (version 1) and DefineFontInfo2 (version 2).
struct FontInfo {
    std::uint8_t version = 1;
    std::uint16_t id = 0;
    std::span<const std::uint8_t> name;
    std::uint8_t flags = 0;  // 0x01 wide codes, 0x02 bold, 0x04 italic, 0x08 ANSI, 0x10 Shift-JIS, 0x20 small text
    std::uint8_t language = 0;
    // Entry i is the code of glyph i in the font.
    std::vector<std::uint16_t> code_table;
};

// DefineFont: outlines only; DefineFontInfo gives the codes.
struct Font {
    std::uint16_t id = 0;
    std::vector<std::vector<ShapeRecord>> glyphs;
};

struct Font4 {
    std::uint16_t id = 0;
    bool is_bold = false;
    bool is_italic = false;
    SwfStr name;
    // An empty optional means that the tag has no font data, as distinct from data of zero length.
    std::optional<std::span<const std::uint8_t>> data;
};

struct FrameLabel {
    SwfStr label;
    bool is_anchor = false;
};

struct FrameLabelData {
    std::uint32_t frame_num = 0;
    SwfStr label;
};

// Both lists share one entry type: for a scene, frame_num is its first frame and label its name.
struct DefineSceneAndFrameLabelData {
    std::vector<FrameLabelData> scenes;
    std::vector<FrameLabelData> frame_labels;
};

struct DefineSprite {
    std::uint16_t id = 0;
    std::uint16_t num_frames = 0;
    std::span<const std::uint8_t> tags;  // the sprite's own tag stream
};

struct DoInitAction {
    std::uint16_t id = 0;
    std::span<const std::uint8_t> action_data;
};

struct DoAbc2 {
    std::uint32_t flags = 0;  // bit 0: lazy initialisation
    SwfStr name;
    std::span<const std::uint8_t> data;
    static constexpr std::uint32_t LAZY_INITIALIZE = 0x01;
};

// Id 0 names the class of the main timeline, not of a character.
struct SymbolClassLink {
    std::uint16_t id = 0;
    SwfStr class_name;  // UTF-8 whatever the SWF version
};

struct ExportedAsset {
    std::uint16_t id = 0;
    SwfStr name;
};

// ImportAssets (version 1) and ImportAssets2 (version 2).
struct ImportAssets {
    SwfStr url;
    // Here an entry's id is the one the asset gets in the importing file, and name is the exported
    // name to look for.
    std::vector<ExportedAsset> imports;
};

struct ScriptLimits {
    std::uint16_t max_recursion_depth = 0;
    std::uint16_t timeout_in_seconds = 0;
};

// splitter_rect is the centre cell of a nine-slice grid; its sides, extended, cut the character
// into nine.
struct DefineScalingGrid {
    std::uint16_t id = 0;
    Rectangle<Twips> splitter_rect;
};

}  // namespace swf::types
