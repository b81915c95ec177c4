/*
 * Turns SDL events into player events for one window. on_event dispatches by type to handlers that
 * send to the player and report whether the event was taken; what has no case goes to the
 * gamepads. Mouse motion is separate: pointer_moved returns the move for the caller to send. The
 * handlers share the held keys, the pressed buttons, the input method's composition and a few
 * one-shot flags, so events must arrive in SDL's order: a key press decides what happens to the
 * text behind it, and a right press what happens to its release.
 */
#include "desktop/input/desktop_input.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_touch.h>

#include "base/log.hpp"
#include "core/player/player.hpp"
#include "desktop/input/keys.hpp"

namespace pennon_desktop::input {
namespace {

namespace pe = pennon_core::player_event;
using pennon_core::MouseButton;

// Shared by all instances, so the touch message is logged once per process.
std::atomic<bool> g_touch_said{false};

// The text SDL queued right behind a key press: what the press typed.
std::string text_behind() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return {};
    SDL_Event next;
    // Only peeked, so the text event stays queued and still reaches text(). Just the front event
    // counts: if anything else comes next, the press is taken to have typed nothing.
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT)
        return next.text.text;
    return {};
}

// Whether SDL queued a press of the key behind this one with no release
// between: at a focus-in SDL presses the keys it finds held down, and a press
// read with the focus-in then comes again as what the user did.
bool pressed_again_behind(SDL_Scancode code) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
    SDL_Event queued[64];
    const int n = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
    // The first queued event of the same key decides: a press means the key comes again, a release
    // means this press was complete. Other keys are passed over, and at most 64 key events are
    // looked at.
    for (int i = 0; i < n; ++i) {
        if (queued[i].key.keysym.scancode != code) continue;
        return queued[i].type == SDL_KEYDOWN;
    }
    return false;
}

// The byte offset of the code point at `index` in UTF-8 text.
std::size_t byte_offset(std::string_view text, std::int32_t index) {
    // SDL counts code points, the player's preedit cursor bytes. In "éa" index 1 gives byte 2; an
    // index past the end gives the text's size, a negative one 0.
    std::size_t at = 0;
    for (std::int32_t i = 0; i < index && at < text.size(); ++i) decode_one(text, at);
    return at;
}

MouseButton player_button(std::uint8_t b) noexcept {
    switch (b) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return MouseButton::Other;
    }
}

}  // namespace

DesktopInput::DesktopInput(InputOptions options)
    : options_(options), ime_(options.platform), pads_(options.pad_filter) {}

bool DesktopInput::on_event(const SDL_Event& e, pennon_core::Player& player) {
    // SDL's presses of the keys held at a focus-in come right behind it.
    if (e.type != SDL_KEYDOWN || e.key.repeat != 0) focus_presses_ = false;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: return key(e.key, player);
        case SDL_TEXTINPUT: return text(e.text, player);
        case SDL_TEXTEDITING: return editing(e.edit.text, e.edit.start, e.edit.length, player);
        case SDL_TEXTEDITING_EXT: return editing(e.editExt.text, e.editExt.start, e.editExt.length, player);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return button(e.button, player);
        case SDL_MOUSEWHEEL: return wheel(e.wheel, player);
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: return finger(e.tfinger, player);
        case SDL_WINDOWEVENT: return window(e.window, player);
        default: return pads_.on_event(e);
    }
}

bool DesktopInput::key(const SDL_KeyboardEvent& e, pennon_core::Player& player) {
    const bool pressed = e.state == SDL_PRESSED;
    const SDL_Scancode code = e.keysym.scancode;
    const std::uint32_t mods = modifiers_from_sdl(e.keysym.mod);
    const HeldKeys::Entry* held = held_.find(code);
    // Presses the input method is composing with are not the movie's.
    if (!ime_.composition().empty() && !(!pressed && held)) {
        // Counted for the log line in at_exit. A release of a key the movie saw go down is let
        // through even now, or that key would stay down for it.
        ime_.note_dropped_key();
        return false;
    }
    // While the GUI's menu is open its keys are the menu's (Escape closes it);
    // a release still goes on, so a key held across the menu comes up.
    if (pressed && menus_.menu_open()) return false;
    if (!pressed) {
        text_follows_command_ = false;
        // The release reuses the key as described at the press, so both match even if the
        // modifiers changed between: with Shift let go first, the KeyUp still names the key of the
        // KeyDown. A key with no entry is described from the release itself.
        auto key = held_.release(code);
        player.handle_event(pe::KeyUp{key ? *key : describe_key(e.keysym, {}, mods)});
        return true;
    }
    // focus_presses_ lasts only while first presses follow the focus-in directly. The earlier of
    // two presses is dropped before it is recorded as held, so the movie sees one KeyDown.
    if (focus_presses_ && !e.repeat && pressed_again_behind(code)) return false;
    const std::string typed = text_behind();
    const pennon_core::KeyDescriptor fresh = describe_key(e.keysym, typed, mods);
    // A repeat has no need of a new description and sends the stored key. A repeat without an
    // entry, as after a focus loss cleared them, counts as a fresh press and is recorded, so its
    // release will match.
    if (e.repeat && held) {
        player.handle_event(pe::KeyDown{held->key});
    } else {
        held_.press(code, fresh, pennon_platform::now());
        player.handle_event(pe::KeyDown{fresh});
    }
    const auto command = text_control_code(fresh, mods);
    if (command) player.handle_event(pe::TextControl{*command});
    // Set only when text is already queued behind the command, so text() swallows exactly that
    // one. Set without it, the flag would eat the next text typed.
    text_follows_command_ = command && !typed.empty();
    return true;
}

bool DesktopInput::text(const SDL_TextInputEvent& e, pennon_core::Player& player) {
    const std::string_view typed = e.text;
    // Text arriving during a composition is its result: it goes out whole as one commit, not as
    // single characters. The composition is emptied first, so the keys that follow are the movie's
    // again.
    if (!ime_.composition().empty()) {
        ime_.composition().clear();
        player.handle_event(pe::Ime{pennon_core::ime_event::Commit{std::string(typed)}});
        return true;
    }
    // Reading the flag also clears it: one command press suppresses one text event.
    if (std::exchange(text_follows_command_, false)) return false;
    for_each_code_point(typed, [&](char32_t c) { player.handle_event(pe::TextInput{c}); });
    return !typed.empty();
}

bool DesktopInput::editing(const char* raw, std::int32_t start, std::int32_t length, pennon_core::Player& player) {
    if (!ime_.allowed()) return false;
    const std::string_view text = raw ? raw : "";
    if (text.empty()) {
        // Composition given up: the movie's preedit is emptied.
        if (ime_.composition().empty()) return false;
        ime_.composition().clear();
        player.handle_event(pe::Ime{pennon_core::ime_event::Preedit{{}, std::nullopt}});
        return true;
    }
    ime_.composition().assign(text);
    std::optional<std::pair<std::size_t, std::size_t>> cursor;
    // A negative start leaves the preedit without a cursor.
    if (start >= 0) {
        // The caret's end saturates: SDL passes the input method's numbers as they come.
        const std::int32_t end = start + std::min(std::max(length, 0), INT32_MAX - start);
        // Start 1 and length 1 in "日本" give the code points 1 to 2, so bytes 3 to 6. A negative
        // length was raised to 0, which makes a plain caret.
        cursor = std::pair{byte_offset(text, start), byte_offset(text, end)};
    }
    player.handle_event(pe::Ime{pennon_core::ime_event::Preedit{std::string(text), cursor}});
    return true;
}

bool DesktopInput::button(const SDL_MouseButtonEvent& e, pennon_core::Player& player) {
    // SDL's copy of a touch: the player makes its own from the touch.
    if (e.which == SDL_TOUCH_MOUSEID) return false;
    const auto [x, y] = movie_position(layout_, e.x * layout_.pixel_ratio, e.y * layout_.pixel_ratio);
    const MouseButton b = player_button(e.button);
    // One bit per button: left (1) is bit 0, right (3) is bit 2. Numbers outside 1 to 32 get no
    // bit, which keeps the shift defined but means they never count as held.
    const std::uint32_t bit = e.button >= 1 && e.button <= 32 ? 1u << (e.button - 1) : 0;
    if (menus_.menu_open() && !(e.state == SDL_RELEASED && (pressed_buttons_ & bit) != 0)) {
        // The GUI's while its menu is open (but for the release of a button
        // the movie holds); the release the menu stands in for is taken.
        if (e.state == SDL_RELEASED && e.button == SDL_BUTTON_RIGHT) right_release_taken_ = false;
        return false;
    }
    if (e.state == SDL_RELEASED) {
        pressed_buttons_ &= ~bit;
        // The release of a press that opened the menu is withheld once, since the player gets the
        // menu's close event in its place.
        if (e.button == SDL_BUTTON_RIGHT && std::exchange(right_release_taken_, false)) return false;
        player.handle_event(pe::MouseUp{x, y, b});
        return true;
    }
    const bool handled = player.handle_event(pe::MouseDown{x, y, b, std::nullopt});
    // A right press the movie leaves unhandled opens the menu and is not recorded as held; one it
    // handles is an ordinary button whose release is passed on.
    if (e.button == SDL_BUTTON_RIGHT && !handled) {
        menus_.open(player, x, y);
        right_release_taken_ = true;
    } else {
        pressed_buttons_ |= bit;
    }
    return true;
}

// Tells, without changing anything, whether the event is the release of a key or button the movie
// still holds. It reads the state that key() and button() keep, so it must be asked before
// on_event takes the release, which clears the entry.
bool DesktopInput::owes_release(const SDL_Event& e) const {
    if (e.type == SDL_KEYUP) return held_.find(e.key.keysym.scancode) != nullptr;
    if (e.type != SDL_MOUSEBUTTONUP || e.button.which == SDL_TOUCH_MOUSEID) return false;
    return e.button.button >= 1 && e.button.button <= 32 && (pressed_buttons_ & (1u << (e.button.button - 1))) != 0;
}

bool DesktopInput::wheel(const SDL_MouseWheelEvent& e, pennon_core::Player& player) {
    if (e.which == SDL_TOUCH_MOUSEID || menus_.menu_open()) return false;
    double lines = e.preciseY;
    // A flipped wheel reports the opposite sign, so 1.0 becomes -1.0 here and the movie scrolls
    // the same way for both.
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) lines = -lines;
    auto whole = wheel_.add(lines, false);
    // Small steps from a fine wheel or touchpad may not yet give a value to send; the event then
    // counts as not taken.
    if (!whole) return false;
    player.handle_event(pe::MouseWheel{{pennon_core::MouseWheelDelta::Unit::Lines, *whole}});
    return true;
}

bool DesktopInput::finger(const SDL_TouchFingerEvent& e, pennon_core::Player& player) {
    if (!g_touch_said.exchange(true))
        PENNON_INFO("pennon_desktop::app",
                    "Touch: touches reach the movie, the first one down acting as the mouse, as Flash Player took "
                    "them");
    const std::int64_t id = e.fingerId;
    const auto it = std::find(fingers_.begin(), fingers_.end(), id);
    std::uint8_t phase;
    if (e.type == SDL_FINGERDOWN) {
        phase = 0;
        // A second down for a listed finger drops the old entry first, so an id is listed once and
        // a single up removes it.
        if (it != fingers_.end()) fingers_.erase(it);
        fingers_.push_back(id);
    } else {
        if (it == fingers_.end()) return false;  // never seen go down
        // The phases sent are 0 for down, 1 for motion and 2 for up. An up takes the finger off
        // the list, so later motion with its id is ignored until it goes down again.
        phase = e.type == SDL_FINGERUP ? 2 : 1;
        if (phase == 2) fingers_.erase(it);
    }
    // SDL gives touches as shares of the window.
    const auto [x, y] = movie_position(layout_, e.x * layout_.surface_width, e.y * layout_.surface_height);
    // SDL measures a finger's pressure, not its size.
    player.handle_event(pe::Touch{x, y, static_cast<std::uint32_t>(id), phase, {0, 0, e.pressure}});
    return true;
}

bool DesktopInput::window(const SDL_WindowEvent& e, pennon_core::Player& player) {
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The releases may go to another window, so nothing is kept as held, and an unfinished
            // composition or pending command text must not affect the first input after the focus
            // returns.
            held_.clear();
            ime_.composition() = std::string();
            text_follows_command_ = false;
            player.handle_event(pe::FocusLost{});
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // on_event clears this flag before dispatching, so set here it survives until the next
            // event, which is where SDL's presses of held keys begin.
            focus_presses_ = true;
            player.handle_event(pe::FocusGained{});
            return true;
        case SDL_WINDOWEVENT_ENTER: player.set_mouse_in_stage(true); return true;
        case SDL_WINDOWEVENT_LEAVE:
            // Forgotten so that a pointer coming back at the very same spot still yields a move.
            last_pointer_.reset();
            player.set_mouse_in_stage(false);
            player.handle_event(pe::MouseLeave{});
            return true;
        default: return false;
    }
}

std::optional<pe::MouseMove> DesktopInput::pointer_moved(const SDL_Event& e) {
    if (e.type != SDL_MOUSEMOTION || e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
    const std::pair<double, double> at{e.motion.x * layout_.pixel_ratio, e.motion.y * layout_.pixel_ratio};
    // Compared in surface pixels, before the mapping to the movie: at a pixel ratio of 2, motion
    // to (10, 5) is kept as (20, 10), and a repeat of it yields nothing.
    if (last_pointer_ == at) return std::nullopt;
    last_pointer_ = at;
    const auto [x, y] = movie_position(layout_, at.first, at.second);
    return pe::MouseMove{x, y};
}

void DesktopInput::at_tick(pennon_core::Player* player, pennon_platform::Instant now) { pads_.at_tick(player, now); }

// ImeReady may turn the input method on and a moved cursor area updates it; whatever else arrives
// here ends the composition and turns it off.
void DesktopInput::on_notification(const pennon_core::PlayerNotification& note, SDL_Window* window) {
    namespace pn = pennon_core::player_notification;
    const auto place = [&](const pn::CursorArea& a) {
        if (!window) return;
        SDL_Rect r{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.width), static_cast<int>(a.height)};
        SDL_SetTextInputRect(&r);
    };
    if (const auto* ready = std::get_if<pn::ImeReady>(&note)) {
        const bool allowed =
            ime_.ready(options_.ime_preference, ready->purpose == pn::ImePurpose::Password, ready->cursor_area);
        ime_.set_allowed(allowed);
        if (allowed) place(ready->cursor_area);
    } else if (const auto* moved = std::get_if<pn::ImeCursorAreaChanged>(&note)) {
        ime_.set_area(moved->cursor_area);
        // The new area is stored either way, but SDL's rectangle stays put during a composition.
        if (ime_.allowed() && ime_.composition().empty()) place(moved->cursor_area);
    } else {
        ime_.composition().clear();
        ime_.set_allowed(false);
    }
}

void DesktopInput::at_exit() {
    if (ime_.dropped_keys() != 0)
        PENNON_INFO("pennon_desktop::ime", "IME: dropped {} key events during composition", ime_.dropped_keys());
    ime_.set_allowed(false);
}

}  // namespace pennon_desktop::input
