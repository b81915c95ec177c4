#pragma once
// One player: the host's backends, the settings, and the arena whose root
// holds everything scripts can reach. Built by PlayerBuilder; the host keeps
// it in a SharedPlayer and locks it for every tick, render and input event.
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/backend/locale.hpp"
#include "core/backend/log.hpp"
#include "core/backend/navigator.hpp"
#include "core/backend/storage.hpp"
#include "core/backend/ui.hpp"
#include "core/display_list_service.hpp"
#include "core/script_seams.hpp"
#include "core/stub.hpp"
#include "platform/clock.hpp"

namespace pennon_core {

struct GcRootData;
struct UpdateContext;
class PlayerArena;

// Scripts see these through their capability queries.
struct SystemProperties {
    std::uint8_t language_index = 3;
    double screen_dpi = 72.0;
    double pixel_aspect_ratio = 1.0;
    std::uint8_t touchscreen_type = 0;
    bool exact_settings = true;
    bool use_codepage = false;
};

// A callable borrowed for one call, without allocation.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
public:
    template <class F>
    FnRef(F&& f) noexcept  // NOLINT: converting on purpose
        : obj_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(a...); }) {}
    R operator()(A... a) const { return call_(obj_, a...); }

private:
    void* obj_;
    R (*call_)(void*, A...);
};

class Player {
public:
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Enters the arena; fatal ("arena already borrowed") when already inside.
    void mutate_with_update_context(FnRef<void(UpdateContext&)> fn);
    // Advances the player's time: runs the due script timers. Nothing while paused.
    void tick(double elapsed_ms);
    // The frame's last step for now: finishes the AVM1 unloads queued during it.
    void run_frame();
    // Collection work for the allocation since the last step, incremental;
    // between updates only (the frame loop's step).
    void collect_debt();
    // A whole collection cycle; between updates only.
    void collect_garbage();
    std::size_t live_objects() const noexcept;
    // The display list the frame drives; without one the frame only empties
    // the unload list.
    void set_display_list(std::unique_ptr<DisplayListService> display) { display_ = std::move(display); }
    DisplayListService* display_list() const noexcept { return display_.get(); }

    double frame_rate() const noexcept { return frame_rate_; }
    bool forced_frame_rate() const noexcept { return forced_frame_rate_; }
    std::uint8_t player_version() const noexcept { return player_version_; }
    bool paused() const noexcept { return paused_; }
    const SystemProperties& system_properties() const noexcept { return system_; }
    pennon_platform::Instant start_instant() const noexcept { return start_; }

private:
    friend class PlayerBuilder;
    Player();

    std::unique_ptr<UiBackend> ui_;
    std::unique_ptr<StorageBackend> storage_;
    std::unique_ptr<LogBackend> log_;
    std::unique_ptr<LocaleBackend> locale_;
    std::unique_ptr<NavigatorBackend> navigator_;
    std::unique_ptr<Avm1Side> avm1_;
    std::unique_ptr<Avm2Side> avm2_;
    std::unique_ptr<PlayerArena> arena_;
    std::unique_ptr<DisplayListService> display_;
    std::weak_ptr<struct SharedPlayer> self_;

    double frame_rate_ = 12.0;
    bool forced_frame_rate_ = false;
    std::uint8_t player_version_ = 32;
    bool paused_ = false;
    bool needs_render_ = true;
    SystemProperties system_;
    StubCollection stubs_;
    pennon_platform::Instant start_{};
};

// The host's handle: the player behind its mutex.
struct SharedPlayer {
    std::mutex mutex;
    std::unique_ptr<Player> player;
};

}  // namespace pennon_core
