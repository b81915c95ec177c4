/*
 * Makes the script that goes into the web view by replacing capitalised names in a template with
 * JavaScript values. prepare_page_script supplies the built-in template and game list, and
 * fill_page_script does the replacing one name at a time on its own copy. Text values pass through
 * quoted_literal or the JSON library, so each inserted piece is a complete expression. The
 * template uses the names bare, without quotes around them.
 */
#include "desktop/launcher/page/page_script.hpp"

#include "base/text.hpp"
#include "desktop/launcher/entry/quoted.hpp"
#include "desktop/launcher/page/origin.hpp"
#include "desktop/launcher/page/page_script_source.hpp"
#include "desktop/reports/report_reasons.hpp"

#include <nlohmann/json.hpp>

namespace pennon_launcher {

namespace {

// The search goes on after the inserted value, so a value that contains its own name isn't
// expanded again and the loop ends. Matching is plain text with no word borders. Each call also
// scans what earlier calls put in, so the order of calls matters when a value contains a later
// name.
void replace_every(std::string& text, std::string_view name, std::string_view value) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
        text.replace(at, name.size(), value);
}

}  // namespace

// "a = x, b, c=y=z" gives two members, a with x and c with y=z; b has no "=" and is skipped. A
// comma can't be part of an address here, since it ends the entry.
std::string game_urls_literal(std::string_view entries) {
    std::string out = "{";
    bool first = true;
    while (true) {
        auto comma = entries.find(',');
        std::string_view entry = entries.substr(0, comma);
        if (auto eq = entry.find('='); eq != std::string_view::npos) {
            // Tracks members written, not entries read, so a skipped first entry doesn't leave a
            // comma in front.
            if (!first) out += ", ";
            first = false;
            out += pennon_launcher::quoted_literal(pennon::trim_ascii_space(entry.substr(0, eq)));
            out += ": ";
            out += pennon_launcher::quoted_literal(pennon::trim_ascii_space(entry.substr(eq + 1)));
        }
        // No comma means this was the last entry. Testing it after the entry is handled keeps that
        // entry from being lost, and lets empty text give "{}".
        if (comma == std::string_view::npos) break;
        entries.remove_prefix(comma + 1);
    }
    return out + "}";
}

std::string report_reasons_json() {
    nlohmann::json list = nlohmann::json::array();
    // The inner array is asked for by name because the JSON library can read a braced pair of
    // strings as an object member instead. The page script reads index 0 as the option's value and
    // index 1 as its label.
    for (const auto& r : pennon_reports::reportnow::REASONS)
        list.push_back(nlohmann::json::array({std::string(r.key), std::string(r.label)}));
    return list.dump();
}

// Takes the template by value because it is edited in place and returned.
std::string fill_page_script(std::string text, std::string_view page_address, const PageSwitches& switches,
                             std::string_view game_entries) {
    auto origin = origin_of(page_address);
    // Returning a view is fine here, as it points at a string literal that lasts as long as the
    // program.
    auto flag = [](bool on) { return std::string_view(on ? "true" : "false"); };
    // An address that doesn't parse gives an empty literal. The script compares this value with
    // its own location before doing anything else.
    replace_every(text, "LAUNCHER_ORIGIN", pennon_launcher::quoted_literal(origin.value_or("")));
    replace_every(text, "INTEROP_VERSION", std::to_string(INTEROP_VERSION));
    replace_every(text, "STARTING_TIMEOUT_MS", std::to_string(PAGE_STARTING_TIMEOUT_MS));
    replace_every(text, "GAME_URLS", game_urls_literal(game_entries));
    replace_every(text, "SMOOTH_MOTION", flag(switches.smooth_motion));
    replace_every(text, "AUTO_SCALE", flag(switches.auto_scale));
    replace_every(text, "SOFTER_EDGES", flag(switches.softer_edges));
    replace_every(text, "EXIT_TO_TRAY", flag(switches.exit_to_tray));
    replace_every(text, "REPORT_REASONS", report_reasons_json());
    return text;
}

// The template is a view of constant text, so it is copied into a string that can be edited.
std::string prepare_page_script(std::string_view page_address, const PageSwitches& switches) {
    return fill_page_script(std::string(page_script_source()), page_address, switches, BUILT_IN_GAME_URLS);
}

}  // namespace pennon_launcher
