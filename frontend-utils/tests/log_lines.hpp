/*
 * Collects the messages of one log target for as long as the object lives, by registering a shared
 * writer with the log.
 */
#pragma once
// The log lines of one target written while alive.
#include "base/log.hpp"
#include "base/log_writer.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pennon_frontend::testing {

class LogLines {
public:
    explicit LogLines(std::string target) : writer_(std::make_shared<Writer>(std::move(target))) {
        // Flushed before registering, so that records still pending don't reach this writer.
        pennon::log::flush();
        pennon::log::add_writer(writer_);
    }
    ~LogLines() { pennon::log::remove_writer(writer_); }
    std::vector<std::string> lines() {
        pennon::log::flush();
        std::lock_guard lock(writer_->mutex);
        // The copy is made before the lock is released.
        return writer_->lines;
    }

private:
    struct Writer : pennon::log::Writer {
        explicit Writer(std::string t) : target(std::move(t)) {}
        void write(const pennon::log::Record& r) override {
            // Needs no lock, since target doesn't change after construction.
            if (r.target != target) return;
            std::lock_guard lock(mutex);
            lines.emplace_back(r.message);
        }
        std::string target;
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Writer> writer_;
};

}  // namespace pennon_frontend::testing
