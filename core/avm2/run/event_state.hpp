#pragma once
// What event dispatch and error reporting keep in the machine, and the seam to
// the player: display ancestors, LoaderInfo objects and their loaders, the
// echo flag and the log. Until the machine is joined to the player, tests give
// the seam a fake display chain.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/translation_unit.hpp"
#include "core/common/avm_string.hpp"

namespace pennon_core::avm2 {

class EventHost {
public:
    virtual ~EventHost() = default;
    // The script objects of a display object's ancestors, parent first; those
    // without a script object are left out.
    virtual std::vector<Object> display_ancestors(Object stage_object);
    // A listener for "addedToStage" or "removedFromStage" was added to the
    // dispatcher or removed from it: the display list's walks of those events
    // go down to its display object again, or ask again what they carry.
    virtual void stage_event_listeners_changed(Object dispatcher, bool added);
    // The LoaderInfo of the display object's movie (climbing to its root).
    virtual std::optional<Object> loader_info_of(Object stage_object);
    // The newest live LoaderInfo whose stream holds the unit's movie.
    virtual std::optional<Object> loader_info_of_unit(TranslationUnit unit);
    // The stage's root clip's LoaderInfo, the last resort of a report.
    virtual std::optional<Object> root_loader_info();
    // A LoaderInfo's uncaughtErrorEvents object and its Loader, if any.
    virtual std::optional<Object> uncaught_error_events(Object loader_info);
    virtual std::optional<Object> loader_of(Object loader_info);
    // The Loader's own uncaughtErrorEvents (its slot 7) and the LoaderInfo of
    // the movie the Loader sits in.
    virtual std::optional<Object> loader_uncaught_error_events(Object loader);
    virtual std::optional<Object> loader_info_of_loader(Object loader);
    // Whether uncaught errors also go to the trace output, and where.
    // The player's mouse position in the display object's local space, in
    // twips, and whether a key code is held (mouse buttons count as keys 1, 2
    // and 4).
    virtual std::pair<double, double> local_mouse_position(Object stage_object);
    virtual bool key_held(uint8_t key_code);
    virtual bool echo_uncaught_errors();
    virtual void trace(std::string_view text);
    virtual void log(pennon::log::Level level, std::string_view text);
};

// Which listeners a press added (serial ranges), to keep touch and mouse
// listeners apart; owned by the player.
struct SerialRange {
    uint64_t start = 0, end = 0;
    bool contains(uint64_t s) const noexcept { return s >= start && s < end; }
};
struct PressListenerRanges {
    std::optional<SerialRange> mouse_range;
    std::vector<std::pair<int32_t, SerialRange>> fingers;
    int32_t dispatch_finger = 0;
    bool own_range_only = false;
    uint8_t finger_button_down = 2;  // 0 or 1 while a touch point dispatches
};

struct BroadcastList {
    AvmString type;
    std::vector<std::pair<ObjectKind, pennon_gc::GcWeak<ScriptObjectData>>> objects;
};

struct EventState {
    EventHost* host = nullptr;
    const PressListenerRanges* press = nullptr;
    bool dispatching_uncaught_error = false;
    std::vector<BroadcastList> broadcast;
};

}  // namespace pennon_core::avm2
