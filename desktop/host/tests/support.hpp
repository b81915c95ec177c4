#pragma once
// Test support: the process's event queue with a host mailbox, and the log
// lines of the host's target.
#include "desktop/host/host_events.hpp"

#include "base/log.hpp"
#include "base/log_writer.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pennon_desktop::host::host_testing {

struct Loop {
    std::shared_ptr<EventQueue> queue = std::make_shared<EventQueue>();
    std::shared_ptr<HostMailbox> mailbox = std::make_shared<HostMailbox>();
    HostPoster poster() const { return HostPoster(EventLoopProxy(queue), mailbox); }
    std::vector<PennonEvent> events() {
        std::vector<PennonEvent> out;
        while (auto e = queue->try_take()) out.push_back(*e);
        return out;
    }
};

class LogLines {
public:
    LogLines() : writer_(std::make_shared<Writer>()) {
        pennon::log::flush();
        pennon::log::add_writer(writer_);
    }
    ~LogLines() { pennon::log::remove_writer(writer_); }
    std::vector<std::string> lines() {
        pennon::log::flush();
        std::lock_guard lock(writer_->mutex);
        return writer_->lines;
    }

private:
    struct Writer : pennon::log::Writer {
        void write(const pennon::log::Record& r) override {
            if (r.target != "pennon_desktop::host" && r.target != "pennon_desktop::startup") return;
            std::lock_guard lock(mutex);
            lines.emplace_back(r.message);
        }
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Writer> writer_;
};

}  // namespace pennon_desktop::host::host_testing
