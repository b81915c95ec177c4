/*
 * Keeps log records in memory so that a test can check them. While a ScopedCapture lives, its
 * CaptureWriter takes the place of the standard output writer, and the test reads the captured
 * lines through it. Reading flushes the log first, so lines written before the read are included.
 */
#pragma once
// A log writer that keeps what it gets, for tests.
#include "base/log.hpp"
#include "base/log_writer.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pennon::testing {

struct Captured {
    log::Level level;
    std::string target;
    std::string message;
};

class CaptureWriter : public log::Writer {
public:
    void write(const log::Record& r) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({r.level, std::string(r.target), std::string(r.message)});
    }
    std::vector<Captured> lines() {
        // Flushed before the lock is taken: write needs the same mutex, so flushing while holding
        // it could leave the two waiting for each other.
        log::flush();
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::size_t count_containing(const std::string& text) {
        std::size_t n = 0;
        for (const auto& l : lines())
            if (l.message.find(text) != std::string::npos) ++n;
        return n;
    }

private:
    std::mutex mutex_;
    std::vector<Captured> lines_;
};

// Installs a capture writer (and silences standard output) for one test.
class ScopedCapture {
public:
    ScopedCapture() : writer_(std::make_shared<CaptureWriter>()) {
        log::flush();
        log::remove_writer(log::standard_output_writer());
        log::add_writer(writer_);
    }
    ~ScopedCapture() {
        // Lines still on their way belong to this test, so they are delivered before the writers
        // change back.
        log::flush();
        log::remove_writer(writer_);
        log::add_writer(log::standard_output_writer());
    }
    CaptureWriter& operator*() { return *writer_; }
    CaptureWriter* operator->() { return writer_.get(); }

private:
    std::shared_ptr<CaptureWriter> writer_;
};

}  // namespace pennon::testing
