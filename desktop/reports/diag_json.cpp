/*
 * Writes a Scan as a JSON object and reads it back from an object or from an array of values in
 * table order. SCAN_KEYS drives both directions: its index picks the member through list_of or
 * text_of, so the table's order and the case numbers there have to change together. Reading stops
 * at the first wrong value and returns an error in place of a half-filled Scan.
 */
#include "base/try.hpp"
#include "desktop/reports/diag.hpp"
#include "desktop/reports/report.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>

namespace pennon_reports::diag {

namespace {

using nlohmann::json;

enum class ScanField { List, Text };
struct ScanKey {
    std::string_view name;
    ScanField kind;
    // Looked at for the object form only: startup, engine, game and swfs must be present, while
    // summary and gc may be missing. The array form goes by its length instead.
    bool required;
};

// The JSON order; the first six are required in both forms.
constexpr std::array<ScanKey, 11> SCAN_KEYS{{
    {"startup", ScanField::List, true},
    {"engine", ScanField::List, true},
    {"game", ScanField::List, true},
    {"summary", ScanField::Text, false},
    {"gc", ScanField::Text, false},
    {"swfs", ScanField::List, true},
    {"decisions", ScanField::List, false},
    {"scale_step", ScanField::Text, false},
    {"backend_failures", ScanField::List, false},
    {"qe_stick", ScanField::List, false},
    {"present_check", ScanField::Text, false},
}};

// Null means that index i is a text field, and text_of then has to know it: read_field and
// to_bytes use its result unchecked.
std::vector<std::string>* list_of(Scan& s, std::size_t i) {
    switch (i) {
        case 0: return &s.startup;
        case 1: return &s.engine;
        case 2: return &s.game;
        case 5: return &s.swfs;
        case 6: return &s.decisions;
        case 8: return &s.backend_failures;
        case 9: return &s.qe_stick;
        default: return nullptr;
    }
}

std::optional<std::string>* text_of(Scan& s, std::size_t i) {
    switch (i) {
        case 3: return &s.summary;
        case 4: return &s.gc;
        case 7: return &s.scale_step;
        case 10: return &s.present_check;
        default: return nullptr;
    }
}

std::optional<std::string> read_field(Scan& s, std::size_t i, const json& v) {
    if (auto* list = list_of(s, i)) {
        if (!v.is_array()) return fmt::format("invalid type for `{}`: expected a sequence", SCAN_KEYS[i].name);
        for (const json& e : v) {
            if (!e.is_string()) return fmt::format("invalid type in `{}`: expected a string", SCAN_KEYS[i].name);
            list->push_back(e.get<std::string>());
        }
        return std::nullopt;
    }
    auto* text = text_of(s, i);
    // Null leaves a text empty, but a list given as null has already failed above as a non-array.
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) return fmt::format("invalid type for `{}`: expected a string or null", SCAN_KEYS[i].name);
    *text = v.get<std::string>();
    return std::nullopt;
}

}  // namespace

std::string Scan::to_bytes() const {
    // list_of and text_of hand out mutable pointers, which a const member can't supply; hence the
    // copy.
    Scan copy = *this;
    // Keeps the keys in insertion order; plain json would sort them by name.
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < SCAN_KEYS.size(); ++i) {
        std::string key(SCAN_KEYS[i].name);
        if (auto* list = list_of(copy, i)) o[key] = *list;
        else if (auto* text = text_of(copy, i); *text) o[key] = **text;
        else o[key] = nullptr;
    }
    try {
        return o.dump();
    } catch (const nlohmann::json::exception&) {
        // dump throws on text that isn't valid UTF-8.
        return {};
    }
}

std::expected<Scan, pennon::Error> scan_from_json(std::string_view bytes) {
    auto parsed = PENNON_TRY(parse_strict(bytes));
    const json& v = parsed;
    Scan s;
    if (v.is_array()) {
        // Six elements reach through swfs; the others keep their defaults. The upper bound keeps
        // the index inside SCAN_KEYS.
        if (v.size() < 6)
            return std::unexpected(
                pennon::Error(fmt::format("invalid length {}, expected struct Scan with 11 elements", v.size())));
        if (v.size() > 11) return std::unexpected(pennon::Error("invalid length, expected fewer elements in array"));
        for (std::size_t i = 0; i < v.size(); ++i)
            if (auto err = read_field(s, i, v[i])) return std::unexpected(pennon::Error(*err));
        return s;
    }
    if (!v.is_object()) return std::unexpected(pennon::Error("invalid type: expected struct Scan"));
    // Going by the table, not by the object, passes over unknown keys.
    for (std::size_t i = 0; i < SCAN_KEYS.size(); ++i) {
        auto it = v.find(std::string(SCAN_KEYS[i].name));
        if (it == v.end()) {
            if (SCAN_KEYS[i].required)
                return std::unexpected(pennon::Error(fmt::format("missing field `{}`", SCAN_KEYS[i].name)));
            continue;
        }
        if (auto err = read_field(s, i, *it)) return std::unexpected(pennon::Error(*err));
    }
    return s;
}

}  // namespace pennon_reports::diag
