#pragma once
// The ActionScript 3 machine of one player: the builtin library loaded with
// the player's native tables, the script strings, the domains of the movies,
// and what the machine asks of the player (display ancestors, trace output,
// the log). The player's side owns it; its arena handles are kept alive
// through the player's root.
//
// Natives reach the player through the update context of the call into the
// machine that runs them: every entry from the player (a seam call, a
// timeline hook) holds an `Entered` for its length.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/avm2/flash/ui/game_input.hpp"
#include "core/avm2/run/event_state.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/common/string_context.hpp"
#include "core/display/display_object.hpp"
#include "core/player/gc_root.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;
using pennon_core::UpdateContext;
using pennon_display::DisplayObject;

class PlayerMachine final : public avm2::EventHost,
                            public avm2::TraceSink,
                            public avm2::NativeStackCheck,
                            public pennon_core::ExternalRoots {
public:
    // Loads the builtin library into a new machine in the player's arena.
    explicit PlayerMachine(UpdateContext& ctx);
    ~PlayerMachine() override;
    PlayerMachine(const PlayerMachine&) = delete;
    PlayerMachine& operator=(const PlayerMachine&) = delete;

    avm2::Avm2& machine() noexcept { return *m_; }
    avm2::Context& cx() noexcept { return *cx_; }

    // The update context of the player call running now. A native that runs
    // outside any call from the player is a fault of the join.
    UpdateContext& update_context() const;
    bool entered() const noexcept { return ctx_ != nullptr; }

    // Lends the machine the player's update context for one call; nested
    // entries put the outer one back.
    class Entered {
    public:
        // Also takes the player's script time limit, which a movie's ScriptLimits tag may have set since.
        Entered(PlayerMachine& pm, UpdateContext& ctx) noexcept;
        ~Entered() { pm_.ctx_ = saved_; }
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;

    private:
        PlayerMachine& pm_;
        UpdateContext* saved_;
    };

    // The domain a movie's scripts load into: the one its Loader chose, else
    // (the root movie's) a new child of the builtin domain, made on first use.
    avm2::Domain domain_of_movie(pennon_gc::Gc<pennon_common::tag_utils::SwfMovieData> movie);
    // A Loader's choice for the movie it loads, before the movie's scripts.
    void set_domain_of_movie(pennon_gc::Gc<pennon_common::tag_utils::SwfMovieData> movie, avm2::Domain domain);
    // Whether a movie other than `movie` runs its scripts in `domain` too.
    bool domain_shared(avm2::Domain domain, pennon_gc::Gc<pennon_common::tag_utils::SwfMovieData> movie) const;
    // The movie whose scripts load into the domain; none for the builtin
    // domain and for domains scripts made.
    std::optional<pennon_gc::Gc<pennon_common::tag_utils::SwfMovieData>> movie_of_domain(avm2::Domain domain) const;

    // A display allocation (of a timeline's object, through the class's
    // allocator) links the new script object to this display object.
    std::optional<DisplayObject> pending_display_object;

    // Multitouch: the input mode (0 "none", 1 "gesture", 2 "touchPoint") and
    // whether the primary finger drives the mouse.
    std::uint8_t touch_input_mode = 1;
    bool touch_to_mouse = true;

    // Mouse.cursor: -1 "auto", 0 "arrow", 1 "button", 2 "ibeam", 3 "hand";
    // the registered name chosen last, and the names registered.
    std::int8_t cursor_choice = -1;
    std::optional<std::string> custom_cursor_name;
    std::set<std::string> registered_cursor_names;

    // Loader.unloadAndStop met content moved out of its Loader (logged once).
    bool unload_moved_logged = false;
    // The domain of the code that started each running Timer, by the id of
    // its entry in the player's timers: unloadAndStop ends a movie's own.
    std::vector<std::pair<std::int32_t, avm2::Domain>> timer_domains;

    // System.gc() in the AIR runtime asks for a collection.
    bool gc_requested = false;

    // Game controllers and the GameInput objects scripts made.
    GameInputState game_input;

    // The SharedObjects getLocal made, by storage key; never taken out.
    std::vector<std::pair<std::string, avm2::Object>> shared_objects;

    // Scripts a DoABC block asked to run at once, by the number the timeline
    // is handed.
    std::vector<avm2::Script> eager_scripts;

    // EventHost
    std::vector<avm2::Object> display_ancestors(avm2::Object stage_object) override;
    void stage_event_listeners_changed(avm2::Object dispatcher, bool added) override;
    std::pair<double, double> local_mouse_position(avm2::Object stage_object) override;
    bool key_held(std::uint8_t key_code) override;
    bool echo_uncaught_errors() override;
    void trace(std::string_view text) override;
    void log(pennon::log::Level level, std::string_view text) override;
    // TraceSink
    void line(std::string_view text) override;
    // NativeStackCheck
    bool below_soft_line() noexcept override;
    bool below_hard_line() noexcept override;
    uint32_t amf_depth_limit() noexcept override;
    // ExternalRoots
    void trace(pennon_gc::Tracer& t) const override;

private:
    std::unique_ptr<pennon_gc::Mutation> mc_;
    pennon_common::avm_string::AvmStringInterner interner_;
    std::unique_ptr<pennon_common::avm_string::StringContext> strings_;
    std::unique_ptr<avm2::Context> cx_;
    std::unique_ptr<avm2::Avm2> m_;
    std::vector<std::pair<pennon_gc::Gc<pennon_common::tag_utils::SwfMovieData>, avm2::Domain>> domains_;
    UpdateContext* ctx_ = nullptr;
};

// The player's machine of a running native.
PlayerMachine& player_machine(avm2::Context& cx);
// The update context of the player call the native runs in.
UpdateContext& update_context(avm2::Context& cx);

}  // namespace pennon_avm2_flash
