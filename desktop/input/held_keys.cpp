/*
 * Keeps one entry for each scancode that is down, added by `press` and taken out by `release`, and
 * lists how long the keys have been held.
 */
#include "desktop/input/held_keys.hpp"

#include <algorithm>

#include "desktop/input/keys.hpp"

namespace pennon_desktop::input {

const HeldKeys::Entry* HeldKeys::find(SDL_Scancode code) const {
    auto it = held_.find(code);
    return it == held_.end() ? nullptr : &it->second;
}

void HeldKeys::press(SDL_Scancode code, const pennon_core::KeyDescriptor& key, pennon_platform::Instant now) {
    // A second press without a release replaces the descriptor and restarts the key's age.
    held_.insert_or_assign(code, Entry{key, now});
}

std::optional<pennon_core::KeyDescriptor> HeldKeys::release(SDL_Scancode code) {
    auto it = held_.find(code);
    if (it == held_.end()) return std::nullopt;
    // Copied out first, because the erase destroys the entry.
    auto key = it->second.key;
    held_.erase(it);
    return key;
}

std::vector<std::pair<std::string_view, pennon_platform::Duration>> HeldKeys::ages(pennon_platform::Instant now) const {
    std::vector<std::pair<pennon_platform::Instant, std::string_view>> by_press;
    by_press.reserve(held_.size());
    for (const auto& [code, entry] : held_)
        by_press.emplace_back(entry.pressed_at, physical_key_name(physical_key(code)));
    // The map has no order of its own, so the press times give it.
    std::sort(by_press.begin(), by_press.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::string_view, pennon_platform::Duration>> out;
    out.reserve(by_press.size());
    // A press time later than `now` gives zero, not a negative age.
    for (const auto& [at, name] : by_press)
        out.emplace_back(name, now > at ? now - at : pennon_platform::Duration::zero());
    return out;
}

}  // namespace pennon_desktop::input
