/*
 * Turns a text message from the page into a launcher event, or into nothing. interop_request is
 * the gate: it compares the sender's origin with the launcher page's, and passes the text on to
 * read_page_message only when they match. That function splits the text into lines, picks a case
 * by the first line, and reads the rest by position or as JSON. The helpers return views into the
 * message text, and events get copies, so an event can outlive the message. Refusals from both
 * stages are logged through log_ignored_request.
 */
#include "desktop/launcher/page/interop_request.hpp"

#include "desktop/launcher/log/log.hpp"
#include "desktop/launcher/page/origin.hpp"
#include "desktop/launcher/reports/manual.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace pennon_launcher {

namespace {

// Returns at least one line even for empty text, which is what lets read_page_message read
// lines[0] unchecked. "play\r\na\n" gives "play", "a" and an empty last line. The views are valid
// only as long as the text behind them.
std::vector<std::string_view> message_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (true) {
        auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A carriage return is cut only in front of a line break; one at the very end of the text
        // stays in the last line.
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// An empty line counts as missing, because the page script sends an empty line for a value it
// doesn't have and so keeps the later lines in place.
std::optional<std::string> optional_line(const std::vector<std::string_view>& lines, std::size_t i) {
    if (i >= lines.size() || lines[i].empty()) return std::nullopt;
    return std::string(lines[i]);
}

// None stands for a bare command, as the page script sends when the cog is clicked, and also for
// any word other than "on" or "off". The caller still makes an event from it.
std::optional<bool> switch_line(const std::vector<std::string_view>& lines) {
    if (lines.size() < 2) return std::nullopt;
    if (lines[1] == "on") return true;
    if (lines[1] == "off") return false;
    return std::nullopt;
}

// Expects one JSON object on the second line with "game" and "reason" as strings; further keys are
// ignored.
std::optional<LauncherEvent> preview_request(const std::vector<std::string_view>& lines) {
    if (lines.size() < 2) return std::nullopt;
    // The last argument turns exceptions off: bad JSON gives a discarded value, which is not an
    // object, so the next test catches it.
    nlohmann::json j = nlohmann::json::parse(lines[1], nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto game = j.find("game");
    auto reason = j.find("reason");
    // The end tests must come first, as an end iterator can't be dereferenced. The type tests keep
    // the get calls below from throwing.
    if (game == j.end() || reason == j.end() || !game->is_string() || !reason->is_string()) return std::nullopt;
    return LauncherEvent::ReportPreview{game->get<std::string>(), reason->get<std::string>()};
}

}  // namespace

std::optional<LauncherEvent> read_page_message(std::string_view text) {
    auto lines = message_lines(text);
    std::string_view command = lines[0];
    if (command == "play") {
        if (lines.size() < 2) return std::nullopt;
        // The order must match the page script's post call: address, then name, then key. Only the
        // address line has to be present, and an empty one is accepted here.
        return LauncherEvent::Play{Game{std::string(lines[1]), optional_line(lines, 2), optional_line(lines, 3)}};
    }
    // This event replaces nothing by itself and has no failure case: a message with no usable line
    // gives an event with an empty list.
    if (command == "games") {
        LauncherEvent::Games games;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // Each line is a key, a tab and the shown name. The split is at the first tab, so
            // further tabs stay in the name; a line without one is skipped and the others still
            // count.
            auto tab = lines[i].find('\t');
            if (tab == std::string_view::npos) continue;
            games.games.emplace_back(std::string(lines[i].substr(0, tab)), std::string(lines[i].substr(tab + 1)));
        }
        return games;
    }
    if (command == "open") {
        if (lines.size() < 2) return std::nullopt;
        return LauncherEvent::Open{std::string(lines[1])};
    }
    if (command == "clear") return LauncherEvent::Clear{};
    // The four switch commands give an event even when switch_line returns none, so an unreadable
    // value isn't reported as an ignored message.
    if (command == "smooth-motion") return LauncherEvent::SmoothMotion{switch_line(lines)};
    if (command == "auto-scale") return LauncherEvent::AutoScale{switch_line(lines)};
    if (command == "softer-edges") return LauncherEvent::SofterEdges{switch_line(lines)};
    if (command == "exit-to-tray") return LauncherEvent::ExitToTray{switch_line(lines)};
    if (command == "report-preview") return preview_request(lines);
    if (command == "report") {
        if (lines.size() < 2) return std::nullopt;
        // The form comes as JSON on one line. That works with line splitting because JSON escapes
        // the line breaks in what the user typed.
        auto form = reports::Manual::parse(lines[1]);
        if (!form) return std::nullopt;
        // The form is moved into a shared const object, so copies of the event can share one form
        // that nobody changes through them.
        return LauncherEvent::SendReport{std::make_shared<const reports::Manual>(std::move(*form))};
    }
    return std::nullopt;
}

// When launcher_origin is none, every message is refused, as there is nothing to compare the
// sender with.
std::optional<LauncherEvent> interop_request(std::string_view sender, std::string_view text,
                                             const std::optional<std::string>& launcher_origin) {
    auto sender_origin = origin_of(sender);
    // An opaque origin ("null") matches nothing, not even another one.
    if (!launcher_origin || !sender_origin || *sender_origin == "null" || *sender_origin != *launcher_origin) {
        // Logs the sender's origin rather than its full address, and "(unreadable)" when the
        // address didn't parse. The message text is shortened by log_ignored_request.
        log_ignored_request(fmt::format("from the page {}, not the launcher's", sender_origin.value_or("(unreadable)")),
                            text);
        return std::nullopt;
    }
    // Parsing comes after the origin test, so text from another page is not interpreted as a
    // command.
    auto event = read_page_message(text);
    if (!event) log_ignored_request("it couldn't be read", text);
    return event;
}

}  // namespace pennon_launcher
