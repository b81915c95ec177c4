/*
 * Registers a shared sink with the logger on construction and removes it on destruction; lines()
 * copies out what the sink has stored under its mutex, and count() looks for exact message matches
 * in such a copy.
 */
#pragma once
// Test support: collects the log lines written while it lives.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/log_writer.hpp"

namespace swf_test {

class LogCapture {
public:
    struct Line {
        pennon::log::Level level;
        std::string target;
        std::string message;
    };

    LogCapture() : writer_(std::make_shared<Sink>()) { pennon::log::add_writer(writer_); }
    ~LogCapture() { pennon::log::remove_writer(writer_); }

    std::vector<Line> lines() {
        // Flushing comes before the lock because write() takes the same mutex; pending lines could
        // not be stored while it is held here.
        pennon::log::flush();
        std::lock_guard lock(writer_->mutex);
        return writer_->lines;
    }
    int count(std::string_view message) {
        int n = 0;
        for (const auto& l : lines()) n += l.message == message;
        return n;
    }

private:
    struct Sink final : pennon::log::Writer {
        void write(const pennon::log::Record& r) override {
            std::lock_guard lock(mutex);
            lines.push_back({r.level, std::string(r.target), std::string(r.message)});
        }
        std::mutex mutex;
        std::vector<Line> lines;
    };
    std::shared_ptr<Sink> writer_;
};

}  // namespace swf_test
