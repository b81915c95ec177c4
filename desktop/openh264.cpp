/*
 * Loads the H.264 codec at most once for get, either on a background thread started by preload or
 * on the first caller's own thread. Both sides meet in one process-wide Loading: preload leaves a
 * future there, and get takes it out and stores the outcome for good.
 */
#include "desktop/openh264.hpp"

#include "platform/thread.hpp"

#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace pennon_desktop::openh264 {

namespace {

struct Loading {
    std::mutex mutex;
    std::optional<std::future<Outcome>> running;
    bool started = false;
    std::once_flag loaded_once;
    Outcome loaded = std::unexpected(pennon::Error(std::string("not loaded")));
    bool done = false;
};

Loading& loading() {
    // Never freed, so the references get returns stay valid until the process ends.
    static auto* l = new Loading;
    return *l;
}

}  // namespace

Outcome load(const std::filesystem::path& folder) {
    auto local = Codec::load_from((folder / "libopenh264.so.7").string());
    if (local) return std::move(*local);
    auto system = Codec::load();
    if (system) return std::move(*system);
    // Only the system library's error is reported; the failed local copy goes unmentioned.
    return std::unexpected(pennon::Error(system.error().text()));
}

void preload(const std::filesystem::path& folder) {
    Loading& l = loading();
    std::lock_guard lock(l.mutex);
    if (l.running || l.done) return;
    std::packaged_task<Outcome()> task([folder] {
        (void)pennon_platform::set_current_thread_name("openh264");
        return load(folder);
    });
    auto future = task.get_future();
    try {
        std::thread(std::move(task)).detach();
    } catch (...) {
        // If no thread can be started, running stays empty and get loads the library itself.
        return;
    }
    l.running = std::move(future);
    l.started = true;
}

const Outcome& get(const std::filesystem::path& folder) {
    Loading& l = loading();
    std::call_once(l.loaded_once, [&] {
        std::optional<std::future<Outcome>> running;
        {
            // The future is taken out under the lock but waited for outside it, so preload_started
            // doesn't block during a slow load.
            std::lock_guard lock(l.mutex);
            running.swap(l.running);
        }
        l.loaded = running ? running->get() : load(folder);
        std::lock_guard lock(l.mutex);
        // The future is gone by now, so this flag is what stops a later preload.
        l.done = true;
    });
    return l.loaded;
}

bool preload_started() {
    std::lock_guard lock(loading().mutex);
    return loading().started;
}

}  // namespace pennon_desktop::openh264
