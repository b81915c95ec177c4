#pragma once
// Taking the single-instance role from a launcher that holds the lock: show a
// same or newer one, replace an older one, and give one that doesn't listen a
// patience before asking the user whether to end it.
#include "desktop/launcher/single_instance/lock.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace pennon_launcher::single_instance {

inline constexpr std::string_view launcher_version = "8.1.0";

// The wait granted a holder that doesn't listen yet: 20 s minus `held`, never
// less than 5 s; 5 s when `held` is unknown.
std::chrono::microseconds patience(std::optional<std::chrono::microseconds> held);

enum class Answer { Yes, No, Neither };
// A modal warning with Yes and No; Neither when it can't be shown.
Answer ask_to_replace(const std::string& question);

// The holder answered on `connection` (closed here): true when this launcher
// goes on in its place.
bool first_replaced(int connection, Lock& lock);

struct Unheard {
    enum Kind { Listens, Ended, Left } kind = Left;
    int connection = -1;
};
// The lock is held but nobody answered on the socket for 2 s.
Unheard unheard(Lock& lock);

// A connection within 2 s, trying every 50 ms; -1 without one.
int connect_within_two_seconds(const std::filesystem::path& socket);

}  // namespace pennon_launcher::single_instance
