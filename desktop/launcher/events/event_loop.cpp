/*
 * Carries events from the posting threads to the handler on the main thread. send puts an event in
 * the shared queue and, unless a source is already scheduled, attaches one whose drain hands the
 * events to call one by one. The mutex guards queue, closed and scheduled. handling_ keeps a
 * nested main loop from entering the handler again; what arrived meanwhile is taken up when the
 * outer call ends.
 */
#include "desktop/launcher/events/event_loop.hpp"

#include "base/panic.hpp"

#include <glib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <deque>
#include <mutex>

namespace pennon_launcher {

namespace event_loop_detail {
struct Shared {
    std::mutex mutex;
    std::deque<LauncherEvent> queue;
    bool closed = false;
    // An idle source is attached and will drain the queue.
    bool scheduled = false;
    GMainContext* context = nullptr;
    // Read and written on the main thread only.
    LauncherLoop* loop = nullptr;
};
}  // namespace event_loop_detail

using event_loop_detail::Shared;

struct LauncherLoop::Glib {
    static gboolean drain(gpointer data) {
        auto& shared = *static_cast<std::shared_ptr<Shared>*>(data);
        for (;;) {
            LauncherLoop* loop = shared->loop;
            std::optional<LauncherEvent> event;
            {
                std::lock_guard lock(shared->mutex);
                // A nested main loop (a modal dialog) doesn't handle events.
                if (shared->queue.empty() || !loop || loop->exiting() || loop->handling_) {
                    // Cleared under the same lock as the check, so a later send sees it false and
                    // attaches a new source instead of counting on this one.
                    shared->scheduled = false;
                    return G_SOURCE_REMOVE;
                }
                event.emplace(std::move(shared->queue.front()));
                shared->queue.pop_front();
            }
            // Called with the mutex free: the handler may itself send, and locking a std::mutex
            // twice on one thread is not allowed.
            loop->call(Call(std::move(*event)));
        }
    }
    static void drop(gpointer data) { delete static_cast<std::shared_ptr<Shared>*>(data); }

    static gboolean woke(gpointer data) {
        auto* loop = static_cast<LauncherLoop*>(data);
        // Cleared before the handler runs: this source ends with the return below, and the handler
        // may store a new timer's id here, which must survive.
        loop->timer_ = 0;
        if (loop->handling_) loop->pending_woke_ = true;
        else if (!loop->exiting()) loop->call(Call(Woke{}));
        return G_SOURCE_REMOVE;
    }

    static void schedule(const std::shared_ptr<Shared>& shared) {
        GSource* source = g_idle_source_new();
        // Idle sources start at a lower priority, where busy default-priority sources could hold
        // posted events back.
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        // The source owns its own shared_ptr, so Shared outlives the loop if need be; a drain that
        // runs later finds a null loop and stops.
        g_source_set_callback(source, drain, new std::shared_ptr<Shared>(shared), drop);
        g_source_attach(source, shared->context);
        g_source_unref(source);
    }
};

bool LauncherProxy::send(LauncherEvent event) const {
    if (!shared_) return false;
    bool schedule = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->closed) return false;
        shared_->queue.push_back(std::move(event));
        if (!shared_->scheduled) schedule = shared_->scheduled = true;
    }
    // g_source_attach is thread-safe and wakes the context.
    if (schedule) LauncherLoop::Glib::schedule(shared_);
    return true;
}

LauncherLoop::LauncherLoop() : shared_(std::make_shared<Shared>()) {
    if (syscall(SYS_gettid) != getpid()) pennon::panic("The launcher's event loop must be made on the main thread");
    shared_->context = g_main_context_default();
    shared_->loop = this;
}

LauncherLoop::~LauncherLoop() {
    if (timer_) g_source_remove(timer_);
    // Declared before the lock and so destroyed after it: the dropped events' destructors run with
    // the mutex free.
    std::deque<LauncherEvent> dropped;
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
    shared_->loop = nullptr;
    dropped.swap(shared_->queue);
}

int LauncherLoop::run(Handler handler) {
    handler_ = std::move(handler);
    GMainLoop* main = g_main_loop_new(shared_->context, FALSE);
    // The first turn comes before any posted event.
    g_main_context_invoke(
        shared_->context,
        [](gpointer data) -> gboolean {
            static_cast<LauncherLoop*>(data)->call(Call(Started{}));
            return G_SOURCE_REMOVE;
        },
        this);
    // Started has normally run by now, while quit_ was still null. An exit during it leaves only
    // the code, so the main loop must not be entered: nothing would quit it.
    if (!exit_code_) {
        quit_ = main;
        g_main_loop_run(main);
        quit_ = nullptr;
    }
    g_main_loop_unref(main);
    handler_ = nullptr;
    return exit_code_.value_or(0);
}

void LauncherLoop::call(Call c) {
    if (!handler_) return;
    handling_ = true;
    handler_(*this, std::move(c));
    handling_ = false;
    if (exiting()) return;
    // However many wakes fell into the nested loop, they become one Woke. The inner call also does
    // the rescheduling below, hence the return.
    if (pending_woke_) {
        pending_woke_ = false;
        call(Call(Woke{}));
        return;
    }
    // Events posted while a nested loop ran wait for the end of this call.
    bool schedule = false;
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->queue.empty() && !shared_->scheduled) schedule = shared_->scheduled = true;
    }
    if (schedule) Glib::schedule(shared_);
}

void LauncherLoop::exit(int code) {
    // The first code stands; later calls change nothing.
    if (exit_code_) return;
    exit_code_ = code;
    if (quit_) g_main_loop_quit(static_cast<GMainLoop*>(quit_));
}

void LauncherLoop::wait_until(std::optional<pennon_platform::Instant> deadline) {
    if (timer_) g_source_remove(timer_);
    timer_ = 0;
    if (!deadline) return;
    auto left = *deadline - pennon_platform::now();
    // Rounded up so that the wake doesn't come before the deadline: 1.2 ms left gives 2 ms, and a
    // deadline already past gives 0.
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    if (ms < 0) ms = 0;
    timer_ = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::min<long long>(ms, G_MAXUINT)), Glib::woke,
                                this, nullptr);
}

}  // namespace pennon_launcher
