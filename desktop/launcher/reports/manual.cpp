/*
 * Turns the page's form text into a Manual, strict on the required part and lenient on the rest: a
 * missing game or reason, or an unknown reason, rejects the form, while an optional text that is
 * missing or not a string becomes empty.
 */
#include "desktop/launcher/reports/manual.hpp"

#include "desktop/reports/chars.hpp"
#include "desktop/reports/report_reasons.hpp"

#include <nlohmann/json.hpp>

namespace pennon_launcher::reports {

namespace {

std::string optional_form_text(const nlohmann::json& form, const char* name, std::size_t chars) {
    auto it = form.find(name);
    if (it == form.end() || !it->is_string()) return {};
    return std::string(pennon_reports::chars::first(it->get_ref<const std::string&>(), chars));
}

}  // namespace

std::optional<Manual> Manual::parse(std::string_view json) {
    nlohmann::json form = nlohmann::json::parse(json, nullptr, false);
    if (!form.is_object()) return std::nullopt;
    auto game = form.find("game");
    auto reason = form.find("reason");
    if (game == form.end() || !game->is_string() || reason == form.end() || !reason->is_string()) return std::nullopt;
    const auto& key = reason->get_ref<const std::string&>();
    if (!pennon_reports::reportnow::reason_index(key)) return std::nullopt;
    // Only the type of the game was tested, so an empty string passes here.
    return Manual{game->get<std::string>(), key, optional_form_text(form, "description", DESCRIPTION_CHARS),
                  optional_form_text(form, "gamechar", GAMECHAR_CHARS)};
}

}  // namespace pennon_launcher::reports
