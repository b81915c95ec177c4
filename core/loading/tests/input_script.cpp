/*
 * Turns the text of an input script into player events, each tied to the frame it belongs to.
 * parse_input_script cuts the text into lines and words, and the second word picks the function
 * that checks the rest and makes the event. Key lines go on through key_for, which builds a key
 * and then asks the player's own mapping whether it really gives the wanted code. The first bad
 * line ends the parse with an error that carries its number, and no steps are returned.
 */
#include "core/loading/tests/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace pennon_loading::testing {
namespace {

namespace pe = pennon_core::player_event;
using pennon_core::KeyCode;
using pennon_core::KeyDescriptor;
using pennon_core::LogicalKey;
using pennon_core::NamedKey;
using pennon_core::PhysicalKey;

// The words are views into the line, so the script's text has to outlive them. A carriage return
// counts as a blank, which lets files with CRLF line ends through.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        // Blanks at the end of a line leave nothing after them; without this test they would add
        // an empty word and upset the word counts checked later.
        if (end > at) out.push_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

// The whole word has to be the number: "12a", an empty word, a leading plus sign and a value too
// large for T all give nothing.
template <class T>
std::optional<T> whole(std::string_view s) {
    T v{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<double> coordinate(std::string_view s) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also reads "inf" and "nan", which are no positions. Negative and fractional
    // values pass.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// One code point of UTF-8 text, nothing else.
std::optional<char32_t> one_character(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const auto b0 = static_cast<unsigned char>(s[0]);
    // The top bits of the first byte tell the length: 0xC3 >> 5 is 6, so 2 bytes. A continuation
    // byte (0x80 to 0xBF) can't come first and gives 0.
    const std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 0;
    if (n == 0 || s.size() != n) return std::nullopt;
    // The mask drops the length bits, 0x1f for 2 bytes. With C3 A9 that leaves 3, and the loop
    // makes (3 << 6) | 0x29 = 0xE9.
    char32_t c = n == 1 ? b0 : b0 & (0x7f >> n);
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b >> 6) != 2) return std::nullopt;
        c = (c << 6) | (b & 0x3f);
    }
    return c;
}

// The key on a US layout that gives that code.
PhysicalKey physical_for(KeyCode code) {
    // Searches in the enumeration's order, so the first of several keys with the same code wins.
    // FnLock is the end of the search: a key declared after it would not be found.
    for (int k = 1; k <= static_cast<int>(PhysicalKey::FnLock); ++k) {
        const auto p = static_cast<PhysicalKey>(k);
        if (pennon_core::key_code_from_physical(p) == code) return p;
    }
    return PhysicalKey::Unidentified;
}

// The key without a character that gives that code, if one does.
std::optional<NamedKey> named_for(KeyCode code) {
    // The same kind of search, ending at F24; a match at the standard location is all that counts
    // here.
    for (int k = 0; k <= static_cast<int>(NamedKey::F24); ++k) {
        const auto n = static_cast<NamedKey>(k);
        if (pennon_core::key_code_from_logical(LogicalKey{n}, pennon_core::KeyLocation::Standard) == code) return n;
    }
    return std::nullopt;
}

// A key press, and the text it types when it gives a printable character:
// a host tells of both, as the desktop hears a key and then its text.
std::expected<std::vector<pennon_core::PlayerEvent>, std::string> key_events(const std::vector<std::string_view>& w) {
    if (w.size() < 4 || w.size() > 5 || (w[2] != "down" && w[2] != "up"))
        return std::unexpected(std::string("a key line is FRAME key down|up CODE [CHARACTER]"));
    const auto code = whole<KeyCode>(w[3]);
    // Script key codes run from 1 to 255 here; 0 is refused as well.
    if (!code || *code == 0 || *code > 255) return std::unexpected(fmt::format("not a key code: {}", w[3]));
    std::optional<char32_t> character;
    if (w.size() == 5) {
        character = one_character(w[4]);
        if (!character) return std::unexpected(fmt::format("not one character: {}", w[4]));
    }
    auto key = key_for(*code, character);
    if (!key) return std::unexpected(key.error());
    if (w[2] == "up") return std::vector<pennon_core::PlayerEvent>{pe::KeyUp{*key}};
    std::vector<pennon_core::PlayerEvent> out{pe::KeyDown{*key}};
    // The character is read from the finished key, so code 65 with no CHARACTER still types "a".
    // Control characters and delete (0x7f) press the key but type nothing, and neither does a key
    // up.
    if (const auto* c = std::get_if<pennon_core::CharacterKey>(&key->logical_key);
        c && c->character >= 0x20 && c->character != 0x7f)
        out.push_back(pe::TextInput{c->character});
    return out;
}

std::expected<pennon_core::PlayerEvent, std::string> mouse_event(const std::vector<std::string_view>& w) {
    const bool move = w.size() > 2 && w[2] == "move";
    const bool press = w.size() > 2 && (w[2] == "down" || w[2] == "up");
    // The counts are checked before anything else because the lines below read words 3 and 4
    // without asking. Only a press may have a sixth word.
    if ((move && w.size() != 5) || (press && w.size() != 5 && w.size() != 6) || (!move && !press))
        return std::unexpected(std::string("a mouse line is FRAME mouse move X Y or FRAME mouse down|up X Y [BUTTON]"));
    const auto x = coordinate(w[3]), y = coordinate(w[4]);
    if (!x || !y) return std::unexpected(fmt::format("not a stage position: {} {}", w[3], w[4]));
    if (move) return pe::MouseMove{*x, *y};
    auto button = pennon_core::MouseButton::Left;
    if (w.size() == 6) {
        if (w[5] == "right") button = pennon_core::MouseButton::Right;
        else if (w[5] == "middle") button = pennon_core::MouseButton::Middle;
        else if (w[5] != "left")
            return std::unexpected(fmt::format("not a mouse button: {} (left, right or middle)", w[5]));
    }
    if (w[2] == "down") return pe::MouseDown{*x, *y, button, std::nullopt};
    return pe::MouseUp{*x, *y, button};
}

std::expected<pennon_core::PlayerEvent, std::string> focus_event(const std::vector<std::string_view>& w) {
    if (w.size() == 3 && w[2] == "in") return pe::FocusGained{};
    if (w.size() == 3 && w[2] == "out") return pe::FocusLost{};
    return std::unexpected(std::string("a focus line is FRAME focus in|out"));
}

}  // namespace

// A given character wins; otherwise one is derived from the code: 65 gives "a", and keypad code 97
// gives '0' + 97 - 96, "1". Codes without a character try the named keys, and if none fits the key
// stays unidentified for the check below to judge.
std::expected<KeyDescriptor, std::string> key_for(KeyCode code, std::optional<char32_t> character) {
    KeyDescriptor key{pennon_core::UnidentifiedKey{}, pennon_core::KeyLocation::Standard, physical_for(code)};
    if (character) {
        key.logical_key = pennon_core::CharacterKey{*character};
    } else if (code >= 'A' && code <= 'Z') {
        key.logical_key = pennon_core::CharacterKey{static_cast<char32_t>(code - 'A' + 'a')};
    } else if ((code >= '0' && code <= '9') || code == ' ') {
        key.logical_key = pennon_core::CharacterKey{static_cast<char32_t>(code)};
    } else if (code >= 96 && code <= 105) {
        key.logical_key = pennon_core::CharacterKey{static_cast<char32_t>('0' + code - 96)};
    } else if (auto named = named_for(code)) {
        key.logical_key = *named;
    }
    // Scripts see the code the player reads from the key: it must be the one asked for.
    auto seen = pennon_core::key_code_from_logical(key.logical_key, key.key_location);
    // The same character can give another code on the keypad, as the digits do. The location
    // changes only when the standard one doesn't give the code and the keypad does.
    if (seen != code && pennon_core::key_code_from_logical(key.logical_key, pennon_core::KeyLocation::Numpad) == code) {
        key.key_location = pennon_core::KeyLocation::Numpad;
        seen = code;
    }
    // Refusing here keeps a script from pressing a key other than the one it names. A key that
    // gives no code at all is reported as 0.
    if (seen != code) {
        if (character)
            return std::unexpected(fmt::format("the character U+{:04X} gives key code {}, not {}",
                                               static_cast<std::uint32_t>(*character), seen.value_or(0), code));
        return std::unexpected(fmt::format("no key gives code {} without a character", code));
    }
    return key;
}

std::expected<std::vector<InputStep>, std::string> parse_input_script(std::string_view text) {
    std::vector<InputStep> out;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line without a newline empties the text, which ends the loop after that line.
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // Counted before blank and comment lines are skipped, so that errors give the line as an
        // editor shows it.
        ++number;
        // Cuts at the first '#' wherever it stands, so that character can't be given as a key's
        // CHARACTER.
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto w = words_of(line);
        if (w.empty()) continue;
        const auto frame = whole<std::uint64_t>(w[0]);
        auto fail = [&](const std::string& why) {
            return std::unexpected(fmt::format("input line {}: {}", number, why));
        };
        if (!frame || *frame == 0) return fail(fmt::format("not a frame number (1 or more): {}", w[0]));
        if (w.size() < 2) return fail("no event after the frame");
        // Handled apart from the others because one key line can give two steps, the press and
        // then its text, both on the same frame.
        if (w[1] == "key") {
            auto events = key_events(w);
            if (!events) return fail(events.error());
            for (auto& e : *events) out.push_back({*frame, std::move(e)});
            continue;
        }
        std::expected<pennon_core::PlayerEvent, std::string> event;
        if (w[1] == "mouse") event = mouse_event(w);
        else if (w[1] == "focus") event = focus_event(w);
        else return fail(fmt::format("not an event: {} (key, mouse or focus)", w[1]));
        if (!event) return fail(event.error());
        out.push_back({*frame, std::move(*event)});
    }
    // Lines may come in any order of frames. The sort has to be stable: events of one frame keep
    // the script's order, so a press stays before its text and a mouse down before its up.
    std::stable_sort(out.begin(), out.end(), [](const InputStep& a, const InputStep& b) { return a.frame < b.frame; });
    return out;
}

// An empty file is no error and gives an empty list. The temporary string lives until the parse
// returns, and the steps hold numbers and characters, not views into it.
std::expected<std::vector<InputStep>, std::string> read_input_script(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected(fmt::format("can't read {}", path.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return parse_input_script(text.str());
}

}  // namespace pennon_loading::testing
