/*
 * Passes theme choices from the sender's thread to the watcher's through a bounded queue. The
 * subscribed callback queues a value and wakes run(), which applies the values in order through
 * its copy of the controller. Destruction closes the channel and joins the thread, dropping
 * choices still queued.
 */
#include "desktop/gui/theme/theme_watcher.hpp"

#include "base/log.hpp"
#include "platform/thread.hpp"

namespace pennon_gui {

ThemePreferenceWatcher::ThemePreferenceWatcher(ThemeController controller, pennon_desktop::ThemeSender& sender)
    : channel_(std::make_shared<Channel>()) {
    // The sender outlives nothing here: a send after the watcher is gone
    // finds the channel expired and drops the value.
    sender.subscribe([weak = std::weak_ptr<Channel>(channel_)](ThemePreference value) {
        auto channel = weak.lock();
        if (!channel) return;
        {
            std::lock_guard lock(channel->mutex);
            if (channel->closed) return;
            // With 16 waiting, a 17th pushes out the oldest, so the latest choice still arrives.
            if (channel->values.size() >= kCapacity) channel->values.pop_front();
            channel->values.push_back(value);
        }
        channel->ready.notify_one();
    });
    thread_ = std::thread(run, channel_, std::move(controller));
}

ThemePreferenceWatcher::~ThemePreferenceWatcher() {
    {
        // Set under the mutex, so the thread can't miss the wake-up between testing its condition
        // and going to sleep.
        std::lock_guard lock(channel_->mutex);
        channel_->closed = true;
    }
    channel_->ready.notify_one();
    thread_.join();
}

std::size_t ThemePreferenceWatcher::applied() const {
    std::lock_guard lock(channel_->mutex);
    return channel_->applied;
}

void ThemePreferenceWatcher::run(std::shared_ptr<Channel> channel, ThemeController controller) {
    (void)pennon_platform::set_current_thread_name("theme watcher");
    for (;;) {
        ThemePreference value;
        {
            std::unique_lock lock(channel->mutex);
            channel->ready.wait(lock, [&] { return channel->closed || !channel->values.empty(); });
            if (channel->closed) return;
            value = channel->values.front();
            channel->values.pop_front();
        }
        // Applied with the channel unlocked, so a slow system-theme read doesn't hold up the
        // sender.
        controller.set_theme_preference(value);
        std::lock_guard lock(channel->mutex);
        ++channel->applied;
    }
}

}  // namespace pennon_gui
