/*
 * Picks seven values out of a tag's frames into fixed positions, with an empty optional where
 * nothing usable is found. Most come from the first frame with the wanted id, while the comment is
 * found by frame kind. Track and year are also reduced to a plain number, so malformed ones are
 * dropped.
 */
#include "core/avm2/flash/media/id3_slots.hpp"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace pennon_avm2_flash {
namespace {

using pennon_core::backend::audio::Id3Frame;
using pennon_core::backend::audio::Id3Tag;

// The first frame of the id, when it is a text frame.
std::optional<std::string> first_text(const Id3Tag& tag, std::string_view id) {
    for (const auto& f : tag.frames)
        if (f.id == id) return f.kind == Id3Frame::Kind::Text ? std::optional(f.text) : std::nullopt;
    return std::nullopt;
}

// Decimal digits after one optional sign, nothing else, within the type.
template <class T>
std::optional<std::string> canonical_number(std::string_view s) {
    // from_chars accepts no plus sign, so it is removed here; the inner check keeps "+-5" from
    // being read as -5.
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s[0] == '-') return std::nullopt;
    }
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return std::to_string(v);
}

std::optional<std::string> id3_track(const Id3Tag& tag) {
    const auto text = first_text(tag, "TRCK");
    if (!text) return std::nullopt;
    std::string_view s = *text;
    // The explicit length 2 keeps the NUL in the set. "3/12" gives "3"; with neither character the
    // whole text stays.
    s = s.substr(0, s.find_first_of(std::string_view("/\0", 2)));
    return canonical_number<std::uint32_t>(s);
}

std::optional<std::string> id3_year(const Id3Tag& tag) {
    const auto text = first_text(tag, "TYER");
    if (!text) return std::nullopt;
    std::string_view s = *text;
    // Text of zeros alone becomes empty, which canonical_number rejects, so "0000" gives no year.
    s.remove_prefix(std::min(s.find_first_not_of('0'), s.size()));
    return canonical_number<std::int32_t>(s);
}

}  // namespace

std::array<std::optional<std::string>, 7> id3_slots(const Id3Tag& tag) {
    std::array<std::optional<std::string>, 7> out;
    out[0] = first_text(tag, "TALB");
    out[1] = first_text(tag, "TPE1");
    for (const auto& f : tag.frames)
        if (f.kind == Id3Frame::Kind::Comment) {
            out[2] = f.text;
            break;
        }
    out[3] = first_text(tag, "TCON");
    out[4] = first_text(tag, "TIT2");
    out[5] = id3_track(tag);
    out[6] = id3_year(tag);
    return out;
}

}  // namespace pennon_avm2_flash
