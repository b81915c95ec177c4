// PlaceObject 1-4, clip actions, RemoveObject and blend modes.
#include <array>

#include "base/try.hpp"
#include "swf/read.hpp"
#include "swf/types/place_object.hpp"

namespace swf::types {
namespace {
// Turns placement and removal tag bodies into records, and maps blend modes between numbers, names
// and the enum. Version 1 placements have a fixed layout, while later versions begin with flags
// that decide which fields follow. The fields share one Reader position, so reading one too many
// or too few shifts those behind it. Both name tables are indexed by the numeric blend mode and
// must stay in step with the enum.
constexpr std::array<std::string_view, 15> kBlendNames = {"Normal",  "",       "Layer",      "Multiply", "Screen",
                                                          "Lighten", "Darken", "Difference", "Add",      "Subtract",
                                                          "Invert",  "Alpha",  "Erase",      "Overlay",  "HardLight"};
constexpr std::array<std::string_view, 15> kBlendAsNames = {"normal",  "",       "layer",      "multiply", "screen",
                                                            "lighten", "darken", "difference", "add",      "subtract",
                                                            "invert",  "alpha",  "erase",      "overlay",  "hardlight"};
}  // namespace

std::optional<BlendMode> blend_mode_from_u8(std::uint8_t n) {
    // 0 and 1 both mean Normal, so value 1 is never returned; numbers from 15 up give no mode.
    if (n <= 1) return BlendMode::Normal;
    if (n <= 14) return static_cast<BlendMode>(n);
    return std::nullopt;
}

std::optional<BlendMode> blend_mode_from_str(std::string_view s) {
    // Slot 1 is skipped because that number is only an alias of Normal. Matching is
    // case-sensitive: "layer" gives 2, "Layer" gives nothing.
    for (std::size_t i = 0; i < kBlendAsNames.size(); ++i)
        if (i != 1 && kBlendAsNames[i] == s) return static_cast<BlendMode>(i);
    return std::nullopt;
}

std::string_view blend_mode_name(BlendMode mode) {
    auto i = static_cast<std::size_t>(mode);
    return i < kBlendNames.size() ? kBlendNames[i] : std::string_view();
}

}  // namespace swf::types

namespace swf::read {
namespace {

// A clip event word (16 bits below SWF 6), masked; 0 when too few bytes remain.
std::uint32_t read_event_word(Reader& r) {
    // The width follows the movie's SWF version, not the tag version.
    if (r.version() < 6) {
        auto w = r.read_u16();
        return w ? (*w & types::ClipEventFlag::ALL) : 0;
    }
    auto w = r.read_u32();
    return w ? (*w & types::ClipEventFlag::ALL) : 0;
}

Result<std::vector<types::Filter>> read_filter_list(Reader& r) {
    auto count = PENNON_TRY(r.read_u8());
    std::vector<types::Filter> filters;
    filters.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) filters.push_back(PENNON_TRY(r.read_filter()));
    return filters;
}

}  // namespace

Result<types::PlaceObject> Reader::read_place_object() {
    types::PlaceObject p;
    p.version = 1;
    auto id = PENNON_TRY(read_u16());
    p.action = types::PlaceObjectAction{types::PlaceObjectAction::Kind::Place, id};
    p.depth = PENNON_TRY(read_u16());
    p.matrix = PENNON_TRY(read_matrix());
    // The color transform may be left out at the end of the tag, and in this version it carries no
    // alpha terms.
    if (!input_.empty()) p.color_transform = PENNON_TRY(read_color_transform(false));
    return p;
}

Result<types::PlaceObject> Reader::read_place_object_2_or_3(std::uint8_t version) {
    using Kind = types::PlaceObjectAction::Kind;
    types::PlaceObject p;
    p.version = version;
    // Version 2 has only one flag byte, so the tests for 0x0100 and above are false there. From
    // version 3 a second byte supplies them, with its top bit masked off.
    std::uint16_t flags =
        version >= 3 ? static_cast<std::uint16_t>(PENNON_TRY(read_u16()) & 0x7FFF) : PENNON_TRY(read_u8());
    auto has = [&](std::uint16_t bit) { return (flags & bit) != 0; };
    p.depth = PENNON_TRY(read_u16());
    const bool has_character = has(0x0002);
    const bool has_image = has(0x1000);
    // An image without a character id must be named by class: 0x1000 alone reads a name, 0x1002
    // does not.
    if (has(0x0800) || (has_image && !has_character)) p.class_name = PENNON_TRY(read_string());
    // Bits 0x0001 and 0x0002 together pick the action: 3 replaces, 1 modifies without an id in the
    // stream, 2 places, and 0 keeps the default action.
    if (has(0x0001) && has_character) {
        p.action = {Kind::Replace, PENNON_TRY(read_u16())};
    } else if (has(0x0001)) {
        p.action = {Kind::Modify, 0};
    } else if (has_character) {
        p.action = {Kind::Place, PENNON_TRY(read_u16())};
    }
    if (has(0x0004)) p.matrix = PENNON_TRY(read_matrix());
    if (has(0x0008)) p.color_transform = PENNON_TRY(read_color_transform(true));
    if (has(0x0010)) p.ratio = PENNON_TRY(read_u16());
    if (has(0x0020)) p.name = PENNON_TRY(read_string());
    if (has(0x0040)) p.clip_depth = PENNON_TRY(read_u16());
    if (has(0x0100)) p.filters = PENNON_TRY(read_filter_list(*this));
    if (has(0x0200)) {
        auto mode = types::blend_mode_from_u8(PENNON_TRY(read_u8()));
        if (!mode) return std::unexpected(Error::invalid_data("Invalid blend mode"));
        p.blend_mode = *mode;
    }
    // When the data ends here, the flag alone turns caching on; otherwise the byte decides.
    if (has(0x0400)) p.is_bitmap_cached = input_.empty() ? true : PENNON_TRY(read_u8()) != 0;
    if (has(0x2000)) p.is_visible = PENNON_TRY(read_u8()) != 0;
    if (has(0x4000)) p.background_color = PENNON_TRY(read_rgba());
    // Clip actions come last although their bit is 0x0080, so the tests here follow stream order,
    // not bit order.
    if (has(0x0080)) p.clip_actions = PENNON_TRY(read_clip_actions());
    // Takes all that is left, so no field can be read after it.
    if (version >= 4) p.amf_data = read_to_end();
    p.has_image = has_image;
    return p;
}

Result<types::ClipActions> Reader::read_clip_actions() {
    types::ClipActions out;
    PENNON_TRY(read_u16());  // reserved
    out.all_event_flags.bits = read_event_word(*this);
    for (;;) {
        std::uint32_t events = read_event_word(*this);
        if (events == 0) break;
        auto size = PENNON_TRY(read_u32());
        types::ClipAction action;
        action.events.bits = events;
        if (action.events.contains(types::ClipEventFlag::KEY_PRESS)) {
            // The key code is counted in size: a size of 10 means one key byte and 9 action bytes.
            // Without this check a size of 0 would wrap around in the subtraction below.
            if (size == 0) return std::unexpected(Error::invalid_data("keyPress clip action without key code"));
            action.key_code = PENNON_TRY(read_u8());
            size -= 1;
        }
        action.action_data = PENNON_TRY(read_slice(size));
        out.records.push_back(action);
    }
    return out;
}

Result<types::RemoveObject> Reader::read_remove_object(std::uint8_t version) {
    types::RemoveObject r;
    // From version 2 the depth alone identifies the object, and character_id keeps its default.
    if (version < 2) r.character_id = PENNON_TRY(read_u16());
    r.depth = PENNON_TRY(read_u16());
    return r;
}

}  // namespace swf::read
