#pragma once
// The theme watcher: applies every theme choice announced on the
// preferences' theme channel, on a thread of its own so that the sender (the
// preferences dialog, on the main thread) never waits for a system-theme read.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "desktop/global_preferences.hpp"
#include "desktop/gui/theme/theme_controller.hpp"

namespace pennon_gui {

class ThemePreferenceWatcher {
public:
    // Choices that arrive while this many wait are missed, oldest first.
    static constexpr std::size_t kCapacity = 16;

    // Subscribes to `sender` and starts the watcher thread.
    ThemePreferenceWatcher(ThemeController controller, pennon_desktop::ThemeSender& sender);
    // Closes the channel; the thread ends after the choice it is applying.
    ~ThemePreferenceWatcher();
    ThemePreferenceWatcher(const ThemePreferenceWatcher&) = delete;
    ThemePreferenceWatcher& operator=(const ThemePreferenceWatcher&) = delete;

    // Choices taken off the channel and applied so far.
    std::size_t applied() const;

private:
    struct Channel {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<ThemePreference> values;
        bool closed = false;
        std::size_t applied = 0;
    };
    static void run(std::shared_ptr<Channel> channel, ThemeController controller);

    std::shared_ptr<Channel> channel_;
    std::thread thread_;
};

}  // namespace pennon_gui
