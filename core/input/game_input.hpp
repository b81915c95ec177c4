#pragma once
// Game controllers between the host's events and ActionScript 3. Devices that
// come before the AS3 machine is set up wait in the root's pending list and
// are announced once it is; the machine keeps the devices' script objects.
#include <cstddef>
#include <cstdint>

namespace pennon_core {

struct UpdateContext;
struct GameInputDeviceInfo;

namespace game_input {

// A device appeared.
void add_device(UpdateContext& ctx, const GameInputDeviceInfo& device);
// Announces the waiting devices once the machine is set up, and tells newly
// made GameInput objects about the devices present.
void tell_new_inputs(UpdateContext& ctx);
// Once a frame: tell_new_inputs, then the machine's step over the devices.
void frame(UpdateContext& ctx);
// A device went away: its script object is marked disabled and removed before
// "deviceRemoved" goes to every GameInput object.
void remove_device(UpdateContext& ctx, std::uint32_t number);
// A control's value; an unknown device or control is ignored.
void set_control(UpdateContext& ctx, std::uint32_t number, std::size_t control, double value);

// The GameInputDevice class's Boolean slots.
inline constexpr std::uint32_t kEnabledSlot = 3;
inline constexpr std::uint32_t kRemovedSlot = 4;
inline constexpr std::uint32_t kSampleCachingSlot = 6;

}  // namespace game_input
}  // namespace pennon_core
