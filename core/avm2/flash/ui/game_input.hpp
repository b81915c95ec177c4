#pragma once
// The machine's side of game controllers: the GameInput objects scripts made
// (held weakly), the devices' script objects with their control values, the
// deviceAdded/deviceRemoved events and the per-frame "change" of controls.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm2/object.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
struct GameInputDeviceInfo;
}  // namespace pennon_core

namespace pennon_avm2_flash {

class PlayerMachine;

struct GameInputState {
    struct Device {
        pennon_core::avm2::Object object;
        std::vector<pennon_core::avm2::Object> controls;
        std::vector<double> values;
        std::vector<double> published;
        std::uint32_t number = 0;
    };
    struct Input {
        pennon_core::avm2::ObjectKind kind;
        pennon_gc::GcWeak<pennon_core::avm2::ScriptObjectData> object;
    };
    std::vector<Input> live;
    std::vector<Input> fresh;  // registered since the last frame
    std::vector<Device> devices;

    // The live inputs that still resolve, in registration order.
    std::vector<pennon_core::avm2::Object> inputs(const pennon_gc::Mutation& mc) const;
    void trace(pennon_gc::Tracer& t) const;
};

// GameInputDevice's slots after the dispatcher's two (as3lib/flash/ui).
inline constexpr std::uint32_t kDeviceControlsSlot = 2;
inline constexpr std::uint32_t kDeviceIdSlot = 7;
inline constexpr std::uint32_t kDeviceNameSlot = 8;
// GameInputControl's.
inline constexpr std::uint32_t kControlDeviceSlot = 2;
inline constexpr std::uint32_t kControlIdSlot = 3;
inline constexpr std::uint32_t kControlMinSlot = 4;
inline constexpr std::uint32_t kControlMaxSlot = 5;
inline constexpr std::uint32_t kControlValueSlot = 6;

void game_input_add_device(PlayerMachine& pm, const pennon_core::GameInputDeviceInfo& info);
void game_input_tell_new_inputs(PlayerMachine& pm);
std::optional<pennon_core::avm2::Object> game_input_take_device(PlayerMachine& pm, std::uint32_t number);
void game_input_set_value(PlayerMachine& pm, std::uint32_t number, std::size_t control, double value);
void game_input_dispatch(PlayerMachine& pm, pennon_core::avm2::Object input, std::string_view type,
                         pennon_core::avm2::Object device);
// The frame's step: published values, sample caching, "change" events.
void game_input_frame(PlayerMachine& pm);

}  // namespace pennon_avm2_flash
