#include "frontend-utils/navigator/runtime.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <thread>

#include "platform/thread.hpp"

namespace pennon_navigator {
namespace {

constexpr int runtime_threads = 2;

struct Runtime {
    boost::asio::io_context context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{context.get_executor()};

    Runtime() {
        for (int i = 0; i < runtime_threads; ++i)
            std::thread([this] {
                (void)pennon_platform::set_current_thread_name("pennon-net");
                context.run();
            }).detach();
    }
};

}  // namespace

// Both are never destroyed, their threads never joined: threads that outlive
// `main` (the HTTP drivers, game sockets, the timer table's timer) still post
// to them while the exit's destructors run.
void run_blocking(std::function<void()> work) {
    static auto* pool = new boost::asio::thread_pool(2);
    boost::asio::post(*pool, std::move(work));
}

boost::asio::io_context& runtime() {
    static auto* instance = new Runtime();
    return instance->context;
}

}  // namespace pennon_navigator
