/*
 * Feeds SDL events to a real player and writes down, as short text lines, what reaches the movie.
 * A Rig builds the player and puts a Recorder in as its input service, so each event that gets
 * through the desktop input and the player ends as one line in the log. Tests make events with the
 * helper functions, send them directly or through pump, then compare the lines. SDL must be
 * initialised before pump is used.
 */
#include "desktop/input/tests/rig.hpp"

#include <cstring>

#include "fmt/format.h"

namespace pennon_desktop::input::testing {

namespace ie = pennon_core::input_event;

// Every event is logged, whether or not it is then reported as handled.
bool Recorder::dispatch_input(pennon_core::UpdateContext&, const pennon_core::InputEvent& e) {
    log_.push_back(std::visit(
        [](const auto& v) -> std::string {
            using E = std::decay_t<decltype(v)>;
            // Characters from 32 to 126 print as themselves and others as hex, so backspace reads
            // U+0008; "-" means no character.
            const auto ch = [](std::optional<char32_t> c) {
                return c ? (*c >= 32 && *c < 127 ? std::string(1, char(*c))
                                                 : fmt::format("U+{:04X}", std::uint32_t(*c)))
                         : std::string("-");
            };
            if constexpr (std::is_same_v<E, ie::KeyDown>)
                return fmt::format("keydown {} {}", v.key_code, ch(v.character));
            else if constexpr (std::is_same_v<E, ie::KeyUp>)
                return fmt::format("keyup {} {}", v.key_code, ch(v.character));
            else if constexpr (std::is_same_v<E, ie::TextInput>) return fmt::format("text {}", ch(v.codepoint));
            else if constexpr (std::is_same_v<E, ie::TextControl>) return fmt::format("control {}", int(v.code));
            else if constexpr (std::is_same_v<E, ie::MouseDown>)
                return fmt::format("down {} {} b{}", v.x, v.y, int(v.button));
            else if constexpr (std::is_same_v<E, ie::MouseUp>)
                return fmt::format("up {} {} b{}", v.x, v.y, int(v.button));
            else if constexpr (std::is_same_v<E, ie::MouseMove>) return fmt::format("move {} {}", v.x, v.y);
            else if constexpr (std::is_same_v<E, ie::MouseLeave>) return "leave";
            else if constexpr (std::is_same_v<E, ie::MouseWheel>) return fmt::format("wheel {}", v.delta.amount);
            else if constexpr (std::is_same_v<E, ie::Ime>) {
                // The preedit cursor is printed as the two byte offsets the event carries.
                if (auto* p = std::get_if<pennon_core::ime_event::Preedit>(&v.event))
                    return p->cursor ? fmt::format("preedit '{}' {}-{}", p->text, p->cursor->first, p->cursor->second)
                                     : fmt::format("preedit '{}'", p->text);
                // Anything but a preedit must be a commit here; std::get throws on another kind.
                return fmt::format("commit '{}'", std::get<pennon_core::ime_event::Commit>(v.event).text);
            }
        },
        e));
    // The player takes this as the movie's answer; a test sets it to false to let a right press
    // open the context menu.
    return handled;
}

// p is bound to the player inside shared, so shared has to be initialised first.
Rig::Rig(std::map<pennon_core::GamepadButton, pennon_core::KeyCode> pads, InputOptions options)
    : shared([&] {
          pennon_core::PlayerBuilder b;
          b.with_autoplay(true);
          // The button mapping goes into the settings before build, and pads is left moved-from.
          b.settings().gamepad_button_mapping = std::move(pads);
          return b.build();
      }()),
      p(*shared->player),
      input(options) {
    auto r = std::make_unique<Recorder>(log);
    // The pointer is taken before ownership moves to the player; it stays valid for as long as the
    // player keeps this service.
    recorder = r.get();
    p.set_input_service(std::move(r));
    // An identity view matrix keeps stage scaling out of the results, so a press at 100 50 is
    // logged as 100 50.
    p.mutate_with_update_context([](pennon_core::UpdateContext& ctx) {
        ctx.root.stage_settings.view_matrix = pennon_render::Matrix::identity();
    });
}

void Rig::pump(std::initializer_list<SDL_Event> events) {
    // All events are queued before the first is read, so a press and the text behind it are seen
    // together.
    for (SDL_Event e : events) SDL_PushEvent(&e);
    SDL_Event e;
    while (SDL_PollEvent(&e)) send(e);
}

SDL_Event key_event(bool down, SDL_Scancode code, SDL_Keycode sym, std::uint16_t mod, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    // The last field of SDL_Keysym is unused.
    e.key.keysym = SDL_Keysym{code, sym, mod, 0};
    return e;
}

SDL_Event text_event(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // At most size - 1 bytes are copied into the zeroed event, so the text stays terminated;
    // longer text is cut.
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    return e;
}

SDL_Event window_event(std::uint8_t kind) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // Window events share one type, and this field tells them apart.
    e.window.event = kind;
    return e;
}

SDL_Event mouse_button(bool down, std::uint8_t button, int x, int y) {
    // The mouse id stays 0, an ordinary mouse; tests of touch copies overwrite it.
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

}  // namespace pennon_desktop::input::testing
