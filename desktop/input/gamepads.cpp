/*
 * Takes SDL controller events as they arrive, filters them into a queue, and empties that queue to
 * the player at the tick. `on_event` opens and closes the controllers in `pads_` at once, while
 * the player learns of it later, so a queued event can outlive its pad and carries an id rather
 * than a pointer. Axis values are kept positive upward here and turned back to positive downward
 * for the GameInput controls. After the queue is empty, the tick announces new pads and, about
 * once a second, samples the sticks for the log and the held-input notes.
 */
#include "desktop/input/gamepads.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "base/log.hpp"
#include "base/quoted.hpp"
#include "core/player/player.hpp"
#include "fmt/format.h"

namespace pennon_desktop::input {
namespace {

constexpr const char* kGamepadsTarget = "pennon_desktop::app";
// How far a stick may rest off-centre before the sample notes it.
constexpr double kNotedAxis = 0.22;
// The deflection from which a stick's rest is timed. It is higher than the noted one, so a stick
// at 0.3 is noted but never logged as resting.
constexpr double kRestedAxis = 0.5;
constexpr auto kRestLogged = std::chrono::seconds(10);
// Connects and disconnects share this budget; later ones are only counted.
constexpr std::uint32_t kLoggedLines = 20;

// Shared by the whole process, so the warning is written once however many Gamepads objects there
// are.
std::atomic<bool> g_drop_logged{false};

// The order fixes the control indexes: a button's place plus 4, so South is 4 and DPadRight 19.
// `describe` lists the controls in the same order, so a change here renumbers both together. It
// isn't the enum's order (West comes before North here), and Mode has no place.
constexpr PadButton kControlButtons[] = {
    PadButton::South,       PadButton::East,         PadButton::West,         PadButton::North,
    PadButton::LeftTrigger, PadButton::RightTrigger, PadButton::LeftTrigger2, PadButton::RightTrigger2,
    PadButton::Select,      PadButton::Start,        PadButton::LeftThumb,    PadButton::RightThumb,
    PadButton::DPadUp,      PadButton::DPadDown,     PadButton::DPadLeft,     PadButton::DPadRight,
};
// Indexed by the PadAxis value, so the two orders must agree.
constexpr const char* kAxisNames[] = {"LeftStickX", "LeftStickY", "RightStickX", "RightStickY"};

// SDL's shoulder buttons become LeftTrigger and RightTrigger. The analogue triggers, LeftTrigger2
// and RightTrigger2, have no case because SDL reports them as axes; `on_axis` makes their presses.
std::optional<PadButton> pad_button(std::uint8_t sdl) noexcept {
    switch (sdl) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Select;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Mode;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftThumb;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightThumb;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftTrigger;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightTrigger;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DPadRight;
        default: return std::nullopt;
    }
}

// The inverse of `pad_button`, for reading a button's present state. The analogue triggers fall to
// the invalid value, so `button_value` handles them before calling this.
SDL_GameControllerButton sdl_button(PadButton b) noexcept {
    switch (b) {
        case PadButton::South: return SDL_CONTROLLER_BUTTON_A;
        case PadButton::East: return SDL_CONTROLLER_BUTTON_B;
        case PadButton::West: return SDL_CONTROLLER_BUTTON_X;
        case PadButton::North: return SDL_CONTROLLER_BUTTON_Y;
        case PadButton::Select: return SDL_CONTROLLER_BUTTON_BACK;
        case PadButton::Mode: return SDL_CONTROLLER_BUTTON_GUIDE;
        case PadButton::Start: return SDL_CONTROLLER_BUTTON_START;
        case PadButton::LeftThumb: return SDL_CONTROLLER_BUTTON_LEFTSTICK;
        case PadButton::RightThumb: return SDL_CONTROLLER_BUTTON_RIGHTSTICK;
        case PadButton::LeftTrigger: return SDL_CONTROLLER_BUTTON_LEFTSHOULDER;
        case PadButton::RightTrigger: return SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
        case PadButton::DPadUp: return SDL_CONTROLLER_BUTTON_DPAD_UP;
        case PadButton::DPadDown: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
        case PadButton::DPadLeft: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
        case PadButton::DPadRight: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
        default: return SDL_CONTROLLER_BUTTON_INVALID;
    }
}

std::string duration_text(pennon_platform::Duration d) {
    return fmt::format("{:.1f} s", std::chrono::duration<double>(d).count());
}

}  // namespace

// Indexes 0 to 3 belong to the stick axes, so buttons start at 4.
std::optional<std::size_t> control_index_of_button(PadButton b) noexcept {
    for (std::size_t i = 0; i < std::size(kControlButtons); ++i)
        if (kControlButtons[i] == b) return 4 + i;
    return std::nullopt;
}

// The thumb buttons and Mode have no counterpart and give none. A thumb press therefore sends no
// GamepadButtonDown, but still reaches an announced device as control 14 or 15.
std::optional<pennon_core::GamepadButton> gamepad_button_of(PadButton b) noexcept {
    using G = pennon_core::GamepadButton;
    switch (b) {
        case PadButton::South: return G::South;
        case PadButton::East: return G::East;
        case PadButton::North: return G::North;
        case PadButton::West: return G::West;
        case PadButton::LeftTrigger: return G::LeftTrigger;
        case PadButton::LeftTrigger2: return G::LeftTrigger2;
        case PadButton::RightTrigger: return G::RightTrigger;
        case PadButton::RightTrigger2: return G::RightTrigger2;
        case PadButton::Select: return G::Select;
        case PadButton::Start: return G::Start;
        case PadButton::DPadUp: return G::DPadUp;
        case PadButton::DPadDown: return G::DPadDown;
        case PadButton::DPadLeft: return G::DPadLeft;
        case PadButton::DPadRight: return G::DPadRight;
        default: return std::nullopt;
    }
}

Gamepads::~Gamepads() {
    for (auto& pad : pads_) SDL_GameControllerClose(pad.controller);
}

// The pointer goes into `pads_`, so it is good only until a pad is added or removed.
Gamepads::Pad* Gamepads::find(SDL_JoystickID id) {
    auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
    return it == pads_.end() ? nullptr : &*it;
}

const Gamepads::Pad* Gamepads::find(SDL_JoystickID id) const { return const_cast<Gamepads*>(this)->find(id); }

std::string Gamepads::name_of(const Pad& pad) const {
    const char* name = SDL_GameControllerName(pad.controller);
    if (!name) name = SDL_JoystickName(SDL_GameControllerGetJoystick(pad.controller));
    return name ? name : "unknown";
}

// The current value, past the dead zone; Y axes positive upward.
double Gamepads::axis_value(const Pad& pad, PadAxis axis) const {
    static constexpr SDL_GameControllerAxis kAxes[] = {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                                                       SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY};
    double v = filtered(SDL_GameControllerGetAxis(pad.controller, kAxes[static_cast<int>(axis)]));
    // Negating a centred 0.0 gives -0.0; adding 0.0 makes it plain zero again, so it isn't shown
    // with a minus sign.
    if (axis == PadAxis::LeftStickY || axis == PadAxis::RightStickY) v = -v + 0.0;
    return v;
}

double Gamepads::filtered(std::int16_t raw) const {
    // SDL's range reaches -32768, which divides to just past -1, hence the clamp. Values beyond
    // the dead zone are not rescaled: with the default 0.1, raw 3276 reads as 0 and raw 3277 as
    // about 0.1.
    const double v = std::clamp(raw / 32767.0, -1.0, 1.0);
    return std::abs(v) <= filter_.dead_zone ? 0.0 : v;
}

// Reads the controller as it is now, not the filtered state `on_axis` keeps. Analogue triggers
// give a value from 0 to 1, other buttons exactly 0 or 1.
double Gamepads::button_value(const Pad& pad, PadButton button) const {
    if (button == PadButton::LeftTrigger2)
        return filtered(SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    if (button == PadButton::RightTrigger2)
        return filtered(SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    const auto b = sdl_button(button);
    return b != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(pad.controller, b) ? 1.0 : 0.0;
}

bool Gamepads::on_event(const SDL_Event& e) {
    using K = PadEvent::Kind;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added device `which` is a device index, while every other controller event
            // carries the instance id. The id is therefore taken from the opened joystick.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) return true;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (find(id)) {  // SDL announces a controller open at start-up twice
                // Opening it again only raised SDL's reference count, so this close balances it
                // and the handle in `pads_` stays open.
                SDL_GameControllerClose(c);
                return true;
            }
            Pad pad;
            pad.controller = c;
            pad.id = id;
            pads_.push_back(pad);
            queue_.push_back({K::Connected, id});
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == e.cdevice.which; });
            if (it == pads_.end()) {
                ++dropped_;
                return true;
            }
            // Close before the erase, which destroys the only copy of the handle.
            SDL_GameControllerClose(it->controller);
            pads_.erase(it);
            queue_.push_back({K::Disconnected, e.cdevice.which});
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad* pad = find(e.cbutton.which);
            if (!pad) {
                ++dropped_;
                return true;
            }
            auto b = pad_button(e.cbutton.button);
            if (!b) return true;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const auto code = static_cast<std::uint8_t>(*b);
            // Two events for one change: the first becomes the player's controller button, the
            // second the GameInput control's value.
            queue_.push_back({down ? K::Pressed : K::Released, pad->id, code});
            queue_.push_back({K::ButtonChanged, pad->id, code, down ? 1.0 : 0.0});
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = find(e.caxis.which);
            if (!pad) {
                ++dropped_;
                return true;
            }
            on_axis(*pad, static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value);
            return true;
        }
        case SDL_CONTROLLERDEVICEREMAPPED:
        case SDL_CONTROLLERTOUCHPADDOWN:
        case SDL_CONTROLLERTOUCHPADMOTION:
        case SDL_CONTROLLERTOUCHPADUP:
        case SDL_CONTROLLERSENSORUPDATE: return true;
        default: return false;
    }
}

void Gamepads::on_axis(Pad& pad, SDL_GameControllerAxis axis, std::int16_t raw) {
    using K = PadEvent::Kind;
    double v = filtered(raw);
    // Compares with the last value passed on, not the last one seen, so a slow drift still adds
    // up: with jitter 0.01 and 0.500 sent, 0.505 is held back and 0.511 goes out. Zero passes
    // whatever the step, or a stick let go could stay slightly off-centre for the player.
    const auto passes = [&](double last) { return v != last && (v == 0 || std::abs(v - last) >= filter_.jitter); };
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        const int t = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
        const auto code = static_cast<std::uint8_t>(t == 0 ? PadButton::LeftTrigger2 : PadButton::RightTrigger2);
        if (!passes(pad.triggers[t])) return;
        pad.triggers[t] = v;
        queue_.push_back({K::ButtonChanged, pad.id, code, v});
        // The gap between the two limits stops a trigger held near one of them from chattering.
        // With the defaults, 0.70 on the way in is no press, 0.76 presses, 0.70 on the way out
        // keeps it down and 0.64 releases. Values held back as jitter never get this far.
        if (!pad.trigger_down[t] && v >= filter_.press) {
            pad.trigger_down[t] = true;
            queue_.push_back({K::Pressed, pad.id, code});
        } else if (pad.trigger_down[t] && v < filter_.release) {
            pad.trigger_down[t] = false;
            queue_.push_back({K::Released, pad.id, code});
        }
        return;
    }
    PadAxis a;
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: a = PadAxis::LeftStickX; break;
        case SDL_CONTROLLER_AXIS_LEFTY: a = PadAxis::LeftStickY; break;
        case SDL_CONTROLLER_AXIS_RIGHTX: a = PadAxis::RightStickX; break;
        case SDL_CONTROLLER_AXIS_RIGHTY: a = PadAxis::RightStickY; break;
        default: return;
    }
    // SDL's Y axes grow downward.
    if (a == PadAxis::LeftStickY || a == PadAxis::RightStickY) v = -v + 0.0;
    double& last = pad.axes[static_cast<int>(a)];
    if (!passes(last)) return;
    last = v;
    queue_.push_back({K::AxisChanged, pad.id, static_cast<std::uint8_t>(a), v});
}

std::optional<pennon_core::GameInputDeviceInfo> Gamepads::describe(SDL_JoystickID id) const {
    const Pad* pad = find(id);
    if (!pad) return std::nullopt;
    pennon_core::GameInputDeviceInfo info;
    info.id = std::to_string(id);
    info.name = name_of(*pad);
    info.number = static_cast<std::uint32_t>(id);
    // The axes must come first and in PadAxis order, since a control's place in this list is the
    // index `at_tick` sends.
    for (std::size_t i = 0; i < 4; ++i) {
        double v = axis_value(*pad, static_cast<PadAxis>(i));
        // Undoes the flip in `axis_value`: a stick pushed fully up reads 1 there and is described
        // as -1, the same sign `at_tick` sends.
        if (i == 1 || i == 3) v = -v + 0.0;
        info.controls.push_back({fmt::format("AXIS_{}", i), -1, 1, v});
    }
    for (std::size_t i = 0; i < std::size(kControlButtons); ++i)
        info.controls.push_back({fmt::format("BUTTON_{}", i + 4), 0, 1, button_value(*pad, kControlButtons[i])});
    return info;
}

void Gamepads::count_line(bool connect, SDL_JoystickID id, pennon_platform::Instant now) {
    if (lines_logged_ < kLoggedLines) {
        ++lines_logged_;
        if (connect) {
            // The pad may have been unplugged again before the tick took its connect event, so the
            // lookup can fail.
            const Pad* pad = find(id);
            PENNON_INFO(kGamepadsTarget, "Gamepad connected: {} (id {})", pad ? name_of(*pad) : std::string("unknown"),
                        id);
        } else {
            PENNON_INFO(kGamepadsTarget, "Gamepad disconnected (id {})", id);
        }
        return;
    }
    // Stops at the maximum instead of wrapping to zero.
    if (lines_unlogged_ != UINT32_MAX) ++lines_unlogged_;
    // The first event over the budget writes the notice and starts the minute, but stays in the
    // count. No timer writes the summary; it waits for another event after the minute. With events
    // over the budget at 0, 10 and 70 seconds, the one at 70 reports 3.
    if (!next_line_at_) {
        next_line_at_ = now + std::chrono::seconds(60);
        PENNON_INFO(kGamepadsTarget,
                    "Gamepad connects and disconnects: {} logged, the rest are counted (one line a minute)",
                    kLoggedLines);
    } else if (now >= *next_line_at_) {
        next_line_at_ = now + std::chrono::seconds(60);
        PENNON_INFO(kGamepadsTarget, "Gamepad connects and disconnects not logged in the last minute or more: {}",
                    lines_unlogged_);
        lines_unlogged_ = 0;
    }
}

void Gamepads::at_tick(pennon_core::Player* player, pennon_platform::Instant now) {
    namespace pe = pennon_core::player_event;
    using K = PadEvent::Kind;
    const auto announced = [&](SDL_JoystickID id) {
        return std::find(announced_.begin(), announced_.end(), id) != announced_.end();
    };
    // The queue is emptied even without a player, so old presses don't reach one that starts
    // later.
    while (!queue_.empty()) {
        const PadEvent e = queue_.front();
        queue_.pop_front();
        switch (e.kind) {
            case K::Pressed:
            case K::Released: {
                auto b = gamepad_button_of(static_cast<PadButton>(e.code));
                if (!b || !player) break;
                if (e.kind == K::Pressed) player->handle_event(pe::GamepadButtonDown{*b});
                else player->handle_event(pe::GamepadButtonUp{*b});
                break;
            }
            case K::ButtonChanged:
            case K::AxisChanged: {
                std::optional<std::size_t> index;
                double value = e.value;
                if (e.kind == K::AxisChanged) {
                    // An axis's code is its PadAxis value, which is also its control index, 0 to
                    // 3.
                    index = e.code;
                    if (e.code == 1 || e.code == 3) value = -value + 0.0;
                } else {
                    index = control_index_of_button(static_cast<PadButton>(e.code));
                }
                // The player gets control values only for devices it has been told of. Changes
                // queued together with the connect are skipped, but the announcement below carries
                // the controls' current values.
                if (index && player && announced(e.id))
                    player->handle_event(pe::GameInputControl{static_cast<std::uint32_t>(e.id), *index, value});
                break;
            }
            case K::Connected:
                count_line(true, e.id, now);
                pads_changed_ = true;
                break;
            case K::Disconnected: {
                // Keys are pairs of id and axis, so this drops the rest timers of all the pad's
                // sticks.
                std::erase_if(rested_, [&](const auto& r) { return r.first.first == e.id; });
                count_line(false, e.id, now);
                auto it = std::find(announced_.begin(), announced_.end(), e.id);
                // Fills the gap with the last id, so `announced_` doesn't keep its order. A pad
                // that came and went before it was announced isn't in the list, and the player
                // hears nothing of it.
                if (it != announced_.end()) {
                    *it = announced_.back();
                    announced_.pop_back();
                    if (player) player->handle_event(pe::GameInputDeviceRemoved{static_cast<std::uint32_t>(e.id)});
                }
                break;
            }
        }
    }
    // `exchange` returns the old value, so only the first tick to get here writes the warning.
    if (dropped_ != 0 && !g_drop_logged.exchange(true))
        PENNON_WARN(kGamepadsTarget,
                    "Blind fix KX-216: a gamepad event came for a gamepad that was never announced (as when Steam "
                    "Input adds or removes a pad); it was ignored, where before it could end the game");
    // The flag stays set while there is no player, so pads connected earlier are announced at the
    // first tick that has one.
    if (pads_changed_ && player) {
        pads_changed_ = false;
        for (const Pad& pad : pads_) {
            if (announced(pad.id)) continue;
            announced_.push_back(pad.id);
            // `describe` can't come back empty here, as the id was just read from `pads_`.
            player->handle_event(pe::GameInputDeviceAdded{*describe(pad.id)});
        }
    }
    // The first tick samples at once; later samples are at least a second apart.
    if (!last_sample_at_ || now - *last_sample_at_ >= std::chrono::seconds(1)) {
        last_sample_at_ = now;
        sample(now);
    }
}

void Gamepads::sample(pennon_platform::Instant now) {
    std::vector<PadNote> notes;
    for (const Pad& pad : pads_) {
        PadNote note{name_of(pad), {}};
        for (std::size_t i = 0; i < 4; ++i) {
            double v = axis_value(pad, static_cast<PadAxis>(i));
            // Back to positive downward, so the notes and log lines show the sign the player is
            // sent.
            if (i == 1 || i == 3) v = -v + 0.0;
            if (std::abs(v) > kNotedAxis) note.axes.emplace_back(kAxisNames[i], v);
            const auto key = std::make_pair(pad.id, i);
            // Dropping the entry means a later push starts its time afresh. A return to centre
            // between two samples goes unseen.
            if (std::abs(v) < kRestedAxis) {
                rested_.erase(key);
                continue;
            }
            // `try_emplace` leaves an existing entry alone, so `since` stays at the sample where
            // the rest began.
            auto [it, fresh] = rested_.try_emplace(key, Rest{now, v > 0, false});
            // Swinging to the other side counts as a new rest and may be logged again.
            if (!fresh && it->second.positive != (v > 0)) it->second = Rest{now, v > 0, false};
            // One line for each rest: a stick first sampled over at 0 seconds is logged by the
            // first sample at 10 seconds or later, then not again until its entry is renewed.
            if (!it->second.logged && now - it->second.since >= kRestLogged) {
                it->second.logged = true;
                PENNON_INFO(kGamepadsTarget,
                            "Controller {}: {} has rested at {} for {} (the game's dead zone is {}; a stick like that "
                            "walks a character on its own, hw472; log only)",
                            pennon::debug_quoted(note.name), kAxisNames[i], v, duration_text(now - it->second.since),
                            kNotedAxis);
            }
        }
        notes.push_back(std::move(note));
    }
    // Replaced as a whole, so removed pads drop out of the notes with the next sample.
    held_pads_ = std::move(notes);
}

}  // namespace pennon_desktop::input
