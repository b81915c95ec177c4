#pragma once
// A thread that logs "Still waiting for the older launcher" once the delay has
// passed, until it is dropped.
#include <atomic>
#include <chrono>
#include <thread>

namespace pennon_launcher::single_instance {

class Notice {
public:
    static Notice after(std::chrono::milliseconds delay) { return Notice(delay); }
    ~Notice();
    Notice(Notice&&) = delete;

private:
    explicit Notice(std::chrono::milliseconds delay);
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace pennon_launcher::single_instance
