#pragma once
// Everything a script can reach lives in the player's arena and is reachable
// from this root; the collector traces the members in declaration order.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/frame/action_queue.hpp"
#include "core/frame/orphans.hpp"
#include "core/input/player_event.hpp"
#include "core/local_connection/local_connections.hpp"
#include "core/net/net_connections.hpp"
#include "core/net/sockets.hpp"
#include "core/player/library_tables.hpp"
#include "core/player/player_settings.hpp"
#include "core/player/root_clip.hpp"
#include "core/scripting/external_interface.hpp"
#include "core/scripting/timers.hpp"
#include "core/seams/api_version.hpp"
#include "core/services/audio_manager.hpp"
#include "core/services/default_fonts.hpp"
#include "core/stage/stage_settings.hpp"
#include "gc/dynamic_roots.hpp"
#include "gc/gc.hpp"

// The records of the libraries above the core that the root holds; the core
// names them only, so that it does not depend on those libraries.
namespace pennon_core::avm1 {
struct Avm1Runtime;
}
namespace pennon_display {
struct FocusTrackerData;
struct MouseStateData;
struct StageRecord;
}  // namespace pennon_display
namespace pennon_loading {
class LoadManager;
}
namespace pennon_streams {
struct NetStreamData;
}

namespace pennon_core {

// Arena handles a script machine keeps outside the arena (its tables, its
// strings, its domains): the machine's side registers them in the root.
class ExternalRoots {
public:
    virtual ~ExternalRoots() = default;
    virtual void trace(pennon_gc::Tracer& t) const = 0;
};

struct GcRootData {
    // The empty placeholder of the player's version until a movie is installed.
    pennon_common::tag_utils::SwfMovie root_movie;
    // The stage's settings and view, until the stage display object holds them.
    StageSettings stage_settings;
    // Level 0: the root movie's clip, none until a movie is installed.
    std::optional<pennon_gc::Gc<RootClip>> root_clip;
    // Names unnamed instances; reset with every root movie.
    std::uint32_t instance_counter = 0;
    // A movie's ScriptLimits time-out in seconds (0: none given).
    std::uint16_t script_timeout_seconds = 0;
    // The ActionScript 3 API version of the root movie; 0 (AllVersions) until one
    // is installed.
    pennon_core::avm2::ApiVersion root_api_version{};
    Timers timers;
    ExternalInterface external_interface;
    AudioManager audio_manager;
    DefaultFonts default_fonts;
    CacheSharing cache_sharing;
    // Display objects unloaded by the AVM1 side whose removal the frame loop
    // finishes. Erased as the script seams pass display objects (the core's
    // own tests queue the null side's script objects in their place).
    std::vector<pennon_gc::GcErased> avm1_unload_queue;
    // The AVM1 run-time's record, made by its side on first use.
    pennon_gc::Gc<avm1::Avm1Runtime> avm1_runtime;
    // The stage: the top of the display list (null until the display list
    // makes it). Its kind's record traces the rest of the tree.
    pennon_gc::Gc<pennon_display::StageRecord> stage_object;
    // The display list's focus tracker and the mouse's hovered and pressed
    // objects (null until first used).
    pennon_gc::Gc<pennon_display::FocusTrackerData> focus_tracker;
    pennon_gc::Gc<pennon_display::MouseStateData> mouse_state;
    // ActionScript 1/2 work waiting for the next point where actions run.
    ActionQueue actions;
    // Parentless ActionScript 3 clips that still take part in frames.
    OrphanManager orphans;
    // The movies' character libraries and the class symbols (core/library).
    LibraryTables library;
    // Movie loads into display objects (core/loading's LoadManager), made on
    // first use.
    pennon_gc::Gc<pennon_loading::LoadManager> load_manager;
    // Loads in progress (core/loading's counted_load raises and lowers it);
    // shared with the loads' futures, which may outlive the arena.
    std::shared_ptr<std::atomic<std::uint32_t>> loads_in_flight = std::make_shared<std::atomic<std::uint32_t>>(0);
    // NetStreams to tick, in order, without duplicates (core/streams ticks
    // them through the player's NetStreamTicks).
    std::vector<pennon_gc::Gc<pennon_streams::NetStreamData>> playing_streams;
    // The open context menu's owner (first) and its custom items' objects,
    // which the menu's callbacks name by index: script objects of either
    // machine, so erased.
    std::vector<pennon_gc::GcErased> context_menu_objects;
    // Script objects that work outside the arena (a pending load) keeps alive.
    pennon_gc::DynamicRootSet dynamic_roots;
    // The host's low-memory notice: the next collection step is a full one.
    bool full_collection_requested = false;
    // Game controllers that arrived before ActionScript 3 was set up (game_input.hpp).
    std::vector<GameInputDeviceInfo> game_input_pending;
    // The ActionScript 3 machine's own handles, once it is set up.
    const ExternalRoots* avm2_roots = nullptr;
    // Remoting connections, script sockets and LocalConnection names, each
    // holding the script objects it reports to.
    NetConnections net_connections;
    Sockets sockets;
    LocalConnections local_connections;

    // Out of line: the visits instantiate the tracing of every member's type.
    void trace(pennon_gc::Tracer& t) const;
};

}  // namespace pennon_core
