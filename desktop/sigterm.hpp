#pragma once
// Turns SIGTERM into an orderly exit: the handler writes one byte to a pipe, a
// thread named "sigterm" reads it, logs and posts the exit request.
#include "desktop/event_loop.hpp"

namespace pennon_desktop::quit_on_sigterm {

// Sets the watcher up; when the pipe or the thread can't be made, SIGTERM keeps
// its default action.
void install(EventLoopProxy proxy);

// The signal handler.
void on_sigterm(int signal);

}  // namespace pennon_desktop::quit_on_sigterm
