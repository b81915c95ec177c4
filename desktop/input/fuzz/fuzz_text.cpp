// Text as the window system hands it over (typed or being composed), with any
// caret: decoded into code points and passed to a player.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "desktop/input/desktop_input.hpp"
#include "desktop/input/keys.hpp"

// Cuts the input into a caret start, a length and text, checks what the decoder makes of the text,
// then sends it through a new DesktopInput as one editing event and two typed ones. The player is
// static, so what it keeps carries over from one run to the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_desktop::input;
    if (size < 8) return 0;
    std::int32_t start, length;
    std::memcpy(&start, data, 4);
    std::memcpy(&length, data + 4, 4);
    const std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);

    std::size_t points = 0;
    for_each_code_point(text, [&](char32_t c) {
        ++points;
        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) __builtin_trap();
    });
    // A code point takes at least one byte, so there can't be more points than bytes.
    if (points > text.size()) __builtin_trap();

    static auto shared = pennon_core::PlayerBuilder{}.build();
    DesktopInput input({ImePlatform::LinuxWayland, true, {}});
    input.on_notification(pennon_core::player_notification::ImeReady{}, nullptr);
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    // The zeroed event and the size less one keep the last byte zero, so longer text is cut but
    // still terminated.
    std::strncpy(edit.edit.text, std::string(text).c_str(), sizeof edit.edit.text - 1);
    edit.edit.start = start;
    edit.edit.length = length;
    input.on_event(edit, *shared->player);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::strncpy(typed.text.text, std::string(text).c_str(), sizeof typed.text.text - 1);
    input.on_event(typed, *shared->player);
    input.on_event(typed, *shared->player);
    return 0;
}
