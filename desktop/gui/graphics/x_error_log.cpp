/*
 * Counts X errors by kind and logs a kind the first time it turns up. The installed handler adds
 * to a shared list under a lock, and the query functions read the same list under that lock, so
 * they can be called from any thread.
 */
#include "desktop/gui/graphics/x_error_log.hpp"

#include <X11/Xlib.h>

#include <mutex>
#include <vector>

#include "base/log.hpp"

namespace pennon_gui {
namespace {

struct Seen {
    XErrorKind kind;
    std::uint64_t count = 0;
};

// Xlib calls the handler on whichever thread reads the error.
std::mutex seen_lock;
std::vector<Seen> seen;

// Returns 0 in both cases; Xlib ignores the value.
int log_x_error(Display* display, XErrorEvent* event) {
    const XErrorKind kind{event->error_code, event->request_code, event->minor_code};
    bool first = false;
    {
        std::lock_guard lock(seen_lock);
        auto it = seen.begin();
        while (it != seen.end() && !(it->kind == kind)) ++it;
        // A new kind starts at 0 and is raised to 1 on the next line, which marks it as first. A
        // second error of the kind makes it 2 and is only counted.
        if (it == seen.end()) it = seen.insert(seen.end(), Seen{kind});
        first = ++it->count == 1;
    }
    // The lock is already released here, so neither the name lookup nor the logging holds up other
    // threads.
    if (!first) return 0;
    // The error's name comes from Xlib's tables; it asks nothing of the server.
    char name[128] = "";
    XGetErrorText(display, event->error_code, name, sizeof name);
    PENNON_WARN("pennon_gui::x_errors",
                "The X server refused a request: {} (error {}), request {}.{}, resource {:#x}; the player goes "
                "on, and errors of this kind are not logged again",
                name, kind.code, kind.request, kind.minor, event->resourceid);
    return 0;
}

}  // namespace

void install_x_error_log() {
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(log_x_error); });
}

std::uint64_t x_errors_seen(XErrorKind kind) {
    std::lock_guard lock(seen_lock);
    for (const Seen& s : seen)
        if (s.kind == kind) return s.count;
    return 0;
}

std::uint64_t x_errors_seen() {
    std::lock_guard lock(seen_lock);
    std::uint64_t all = 0;
    for (const Seen& s : seen) all += s.count;
    return all;
}

}  // namespace pennon_gui
