#pragma once
// Test support: the process's event queue with a host mailbox, and the log
// lines of the host's target.
#include "desktop/host/host_events.hpp"

#include "testlib/logs/log_lines.hpp"

#include <memory>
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

// The log lines of the host's targets.
struct LogLines : pennon::testing::LogLines {
    LogLines()
        : pennon::testing::LogLines(std::vector<std::string>{"pennon_desktop::host", "pennon_desktop::startup"}) {}
};

}  // namespace pennon_desktop::host::host_testing
