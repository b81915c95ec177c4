/*
 * Puts a replaying or recording wrapper round a player's navigator when a switch asks for it. The
 * backend is moved only on the paths that return a wrapper, so the others can still hand back the
 * one they were given.
 */
#include "desktop/player/session_choice.hpp"

#include <cstdlib>
#include <filesystem>

#include "base/log.hpp"
#include "base/switches.hpp"
#include "frontend-utils/navigator/session/recorder.hpp"
#include "frontend-utils/navigator/session/recording_navigator.hpp"
#include "frontend-utils/navigator/session/replay_navigator.hpp"
#include "url/url.hpp"

namespace pennon_player {
namespace {

constexpr const char* session_choice_target = "pennon_desktop::player";

// Unset and empty alike are off.
const char* session_switch(const char* name) {
    const char* v = pennon::read_switch(name);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

}  // namespace

std::unique_ptr<pennon_core::NavigatorBackend> with_session_navigator(
    std::unique_ptr<pennon_core::NavigatorBackend> backend) {
    using namespace pennon_navigator::session;
    // Once this switch is set, PENNON_RECORD isn't read: a recording that can't be loaded logs an
    // error and leaves the player with its plain backend.
    if (const char* replay = session_switch("PENNON_REPLAY")) {
        const std::filesystem::path folder(replay);
        auto recording = Recording::parse(folder);
        if (!recording) {
            PENNON_ERROR(session_choice_target, "Couldn't load the recording {}: {}",
                         pennon_url::utf8_lossy(folder.native()), recording.error().message());
            return backend;
        }
        return std::make_unique<ReplayNavigator>(std::move(backend), ReplayState::start(std::move(*recording)));
    }
    if (const char* record = session_switch("PENNON_RECORD")) {
        // The process's first recording player picks the folder; later ones share it.
        if (auto recorder = Recorder::start(std::filesystem::path(record)))
            return std::make_unique<RecordingNavigator>(std::move(backend), std::move(recorder));
    }
    // Also reached when the recorder comes back null, and then the player runs unrecorded.
    return backend;
}

}  // namespace pennon_player
