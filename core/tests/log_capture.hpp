#pragma once
// Collects the log lines of one target while alive.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/log_writer.hpp"

namespace pennon_core::testing {

class LogCapture {
public:
    explicit LogCapture(std::string target) : writer_(std::make_shared<Writer>(std::move(target))) {
        pennon::log::flush();  // earlier lines still on their way stay out
        pennon::log::add_writer(writer_);
    }
    ~LogCapture() { pennon::log::remove_writer(writer_); }

    // Every line written so far, after the log thread has handed them on.
    std::vector<std::string> lines() {
        pennon::log::flush();
        std::lock_guard lock(writer_->mutex);
        return writer_->lines;
    }

private:
    struct Writer : pennon::log::Writer {
        explicit Writer(std::string t) : target(std::move(t)) {}
        void write(const pennon::log::Record& r) override {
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

}  // namespace pennon_core::testing
