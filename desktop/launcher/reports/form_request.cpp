/*
 * Polls the reports folder for a request file and hands the game key in it to a callback. One
 * detached thread does the work: take_form_request reads and removes the file and checks its age,
 * form_request_game vets the text, and the thread ends when the callback returns false.
 */
#include "desktop/launcher/reports/form_request.hpp"

#include "desktop/reports/session.hpp"
#include "platform/thread.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <thread>

namespace pennon_launcher::reports {

namespace fs = std::filesystem;

std::optional<std::string> form_request_game(std::string_view json) {
    // With exceptions turned off, bad JSON yields a discarded value, which the object test rejects
    // along with arrays and scalars.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto it = j.find("game");
    if (it == j.end() || !it->is_string()) return std::nullopt;
    const auto& key = it->get_ref<const std::string&>();
    if (key.empty() || key.size() > 32) return std::nullopt;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return std::nullopt;
    }
    return key;
}

std::optional<std::string> take_form_request(const fs::path& reports, std::chrono::system_clock::time_point now) {
    fs::path file = reports / FORM_REQUEST_FILE;
    std::error_code ec;
    auto modified = fs::last_write_time(file, ec);
    if (ec) return std::nullopt;
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        if (in) ss << in.rdbuf();
        text = ss.str();
    }
    // Removed before the age and content are judged, so a stale or malformed request isn't met
    // again on the next pass.
    fs::remove(file, ec);
    auto modified_sys = std::chrono::file_clock::to_sys(modified);
    // A file time ahead of now counts as fresh; an age of exactly 60 s still passes, 61 s doesn't.
    if (modified_sys < now && now - modified_sys > FORM_REQUEST_MAX_AGE) return std::nullopt;
    return form_request_game(text);
}

void watch_requests(std::function<bool(std::string)> open) {
    auto folder = pennon_reports::folder();
    if (!folder) return;
    std::thread([folder = *folder, open = std::move(open)] {
        (void)pennon_platform::set_current_thread_name("report requests");
        while (true) {
            if (auto game = take_form_request(folder, std::chrono::system_clock::now()))
                if (!open(std::move(*game))) return;
            std::this_thread::sleep_for(FORM_REQUEST_PAUSE);
        }
    }).detach();
}

}  // namespace pennon_launcher::reports
