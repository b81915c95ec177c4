#pragma once
// The keys held down in the window: the descriptor each key-down was sent
// with, so that its repeats and its key-up carry the same one.
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <SDL2/SDL_scancode.h>

#include "core/input/key_codes.hpp"
#include "platform/clock.hpp"

namespace pennon_desktop::input {

class HeldKeys {
public:
    struct Entry {
        pennon_core::KeyDescriptor key;
        pennon_platform::Instant pressed_at;
    };

    const Entry* find(SDL_Scancode code) const;
    void press(SDL_Scancode code, const pennon_core::KeyDescriptor& key, pennon_platform::Instant now);
    // The entry's descriptor, taken out; none when the key was not held.
    std::optional<pennon_core::KeyDescriptor> release(SDL_Scancode code);
    // Forgets every held key (the window lost focus).
    void clear() noexcept { held_.clear(); }
    std::size_t size() const noexcept { return held_.size(); }
    // (code name, time held) of every held key, oldest press first.
    std::vector<std::pair<std::string_view, pennon_platform::Duration>> ages(pennon_platform::Instant now) const;

private:
    std::unordered_map<SDL_Scancode, Entry> held_;
};

}  // namespace pennon_desktop::input
