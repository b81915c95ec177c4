#pragma once
// The log lines of some targets written while alive.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/log_writer.hpp"

namespace pennon::testing {

class LogLines {
public:
    explicit LogLines(std::string target) : LogLines(std::vector<std::string>{std::move(target)}) {}
    explicit LogLines(std::vector<std::string> targets) : writer_(std::make_shared<Writer>(std::move(targets))) {
        pennon::log::flush();  // earlier lines still on their way stay out
        pennon::log::add_writer(writer_);
    }
    ~LogLines() { pennon::log::remove_writer(writer_); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Every line written so far, after the log thread has handed them on.
    std::vector<std::string> lines() {
        pennon::log::flush();
        std::lock_guard lock(writer_->mutex);
        return writer_->lines;
    }

private:
    struct Writer : pennon::log::Writer {
        explicit Writer(std::vector<std::string> t) : targets(std::move(t)) {}
        void write(const pennon::log::Record& r) override {
            if (std::find(targets.begin(), targets.end(), r.target) == targets.end()) return;
            std::lock_guard lock(mutex);
            lines.emplace_back(r.message);
        }
        std::vector<std::string> targets;
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<Writer> writer_;
};

}  // namespace pennon::testing
