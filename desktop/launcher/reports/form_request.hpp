#pragma once
// A player's request for the launcher's report form: "open-form.json" in the
// reports folder, written whole by a rename, read and removed here.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pennon_launcher::reports {

inline constexpr std::string_view FORM_REQUEST_FILE = "open-form.json";
inline constexpr std::chrono::seconds FORM_REQUEST_MAX_AGE{60};
inline constexpr std::chrono::milliseconds FORM_REQUEST_PAUSE{400};

// The game key of a request text: "game" a string of 1 to 32 of
// [A-Za-z0-9_-]; none otherwise.
std::optional<std::string> form_request_game(std::string_view json);
// One look at the folder: the file is read and removed; a request older than
// a minute, or unreadable, gives none.
std::optional<std::string> take_form_request(const std::filesystem::path& reports,
                                             std::chrono::system_clock::time_point now);

// Starts the detached "report requests" thread, which hands every game key to
// `open` until it returns false. Nothing starts without a reports folder.
void watch_requests(std::function<bool(std::string)> open);

}  // namespace pennon_launcher::reports
