#pragma once
// The events the player makes itself: bare events (no constructor runs),
// progress and HTTP-status events (their AS3 constructors run), and the
// init / complete sequence a LoaderInfo announces its movie with.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "core/avm2/run/machine.hpp"

namespace pennon_core::avm2 {

// An Event of the system Event class: the type, bubbles as asked, not
// cancelable, at the target phase, no target.
Object bare_event_of_type(Avm2& m, AvmString type, bool bubbles);

// An event the player makes by running its class's constructor (`cls` names
// it for the log), with the value stack's last room. A construction that fails
// (a script's memory refused, the time up) gives none: the event is skipped and
// the frame goes on; the first such skip in a process is logged.
std::optional<Object> player_event(Avm2& m, ClassObject co, std::span<const Value> args, std::string_view cls);

std::optional<Object> progress_event(Avm2& m, std::string_view type, uint64_t bytes_loaded, uint64_t bytes_total);
std::optional<Object> http_status_event(Avm2& m, uint16_t status, bool redirected);

enum class MouseButton : uint8_t { Left = 1, Right = 2, Middle = 4 };
// A MouseEvent for the display object (a StageObject): its local mouse
// position in pixels, the related object's script object (null when
// absent), the held modifier keys and whether the button is down (while a
// touch point dispatches, that point's state).
std::optional<Object> mouse_event(Avm2& m, AvmString type, Object target, std::optional<Object> related, int32_t delta,
                                  bool bubbles, MouseButton button);

// What the init / complete sequence reads and writes of a LoaderInfo.
struct LoaderInfoEvents {
    bool init_event_fired = false;
    bool complete_event_fired = false;
    bool expose_content = false;
    // The stream: a movie not yet loaded, or the loaded movie.
    bool loaded = false;
    bool has_loader = false;  // false for the root movie's LoaderInfo
    uint64_t compressed_length = 0;
    bool suppress_http_status = false;
    uint16_t http_status = 0;
    bool redirected = false;
    // Whether the root clip is still streaming in (loaded bytes below total).
    std::function<bool()> root_streaming;
};

// Dispatches "init" once, then, once the loaded movie's root clip has all its
// bytes, "progress" (root movie only), "httpStatus" (unless suppressed) and
// "complete", once. Gives whether "complete" has been dispatched.
bool fire_init_and_complete_events(Avm2& m, Object loader_info, LoaderInfoEvents& state);

}  // namespace pennon_core::avm2
