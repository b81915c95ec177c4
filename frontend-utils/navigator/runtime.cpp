#include "frontend-utils/navigator/runtime.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <thread>
#include <vector>

#include "platform/thread.hpp"

namespace pennon_navigator {
namespace {

constexpr int runtime_threads = 2;

struct Runtime {
    boost::asio::io_context context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{context.get_executor()};
    std::vector<std::thread> threads;

    Runtime() {
        for (int i = 0; i < runtime_threads; ++i)
            threads.emplace_back([this] {
                (void)pennon_platform::set_current_thread_name("pennon-net");
                context.run();
            });
    }
    ~Runtime() {
        work.reset();
        context.stop();
        for (auto& t : threads) t.join();
    }
};

}  // namespace

void run_blocking(std::function<void()> work) {
    static boost::asio::thread_pool pool(2);
    boost::asio::post(pool, std::move(work));
}

boost::asio::io_context& runtime() {
    static Runtime instance;
    return instance.context;
}

}  // namespace pennon_navigator
