#pragma once
// The navigator's asynchronous runtime: one Asio io_context run by a small
// pool of threads, shared by every player of the process. HTTP transfers and
// timers run there; their results reach the players' futures through wakers.
#include <functional>

namespace boost::asio {
class io_context;
}

namespace pennon_navigator {

// Started on first use; runs until the process ends.
boost::asio::io_context& runtime();
// Runs blocking work (kept-body reads) off the runtime's workers.
void run_blocking(std::function<void()> work);

}  // namespace pennon_navigator
