#include "desktop/gui/picker/picker_task.hpp"

#include "base/waker.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace pennon_gui {

namespace {
class PickerTaskWake final : public pennon::WakeSink {
public:
    void post(pennon::TaskId) override {
        std::lock_guard lock(mutex_);
        woken_ = true;
        ready_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return woken_; });
        woken_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    bool woken_ = false;
};
}  // namespace

pennon::Future<std::optional<pennon_frontend::ContentDescriptor>> browse_for_content(FilePicker picker, bool folder) {
    if (folder) {
        auto choice = co_await picker.pick_pennon_directory_and_content(std::nullopt);
        if (!choice) co_return std::nullopt;
        co_return pennon_frontend::ContentDescriptor::new_local(choice->content, choice->folder);
    }
    auto file = co_await picker.pick_pennon_file(std::nullopt);
    if (!file) co_return std::nullopt;
    co_return pennon_frontend::ContentDescriptor::new_local(*file, std::nullopt);
}

void run_picker_task(pennon::Future<void> task) {
    std::thread([task = std::move(task)]() mutable {
        auto sink = std::make_shared<PickerTaskWake>();
        const pennon::Waker waker(sink, 1);
        while (task.poll(waker).is_pending()) sink->wait();
    }).detach();
}

}  // namespace pennon_gui
