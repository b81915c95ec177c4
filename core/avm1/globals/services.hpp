#pragma once
// The player services the library natives reach through the update's
// context: timers, the locale backend, the system record, the clipboard and
// the viewport. Any of them may be missing (tests, a machine without player).
#include <cstdint>
#include <optional>
#include <string>

namespace pennon_core {
struct UpdateContext;
class Timers;
class LocaleBackend;
struct SystemInfo;
}  // namespace pennon_core

namespace pennon_core::avm1 {

class PlayerServices {
public:
    virtual ~PlayerServices() = default;
    virtual Timers* timers() { return nullptr; }
    virtual LocaleBackend* locale() { return nullptr; }
    virtual SystemInfo* system_info() { return nullptr; }
    virtual void set_clipboard(std::string) {}
    struct Viewport {
        std::uint32_t width = 0, height = 0;
        double scale_factor = 1.0;
    };
    virtual Viewport viewport() { return {}; }
    // The sandbox type name of the running movie ("remote", "localWithFile", ...).
    virtual std::string sandbox_type() { return "localWithFile"; }
    // The running update (the stage, input, focus and the host's UI); none
    // outside a player.
    virtual UpdateContext* update_context() { return nullptr; }
};

}  // namespace pennon_core::avm1
