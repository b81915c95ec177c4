#pragma once
// Collects the log lines of one target while alive; with AllLevels it also
// lets the target's debug lines through for that time.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/log_filter.hpp"
#include "base/log_writer.hpp"

namespace pennon_core::testing {

class LogCapture {
public:
    enum Levels { Filtered, AllLevels };
    explicit LogCapture(std::string target, Levels levels = Filtered) : writer_(std::make_shared<Writer>(target)) {
        pennon::log::flush();  // earlier lines still on their way stay out
        if (levels == AllLevels) {
            old_ = pennon::log::current_filter();
            pennon::log::set_filter(pennon::log::parse_filter("warn," + target + "=debug").filter);
        }
        pennon::log::add_writer(writer_);
    }
    ~LogCapture() {
        pennon::log::remove_writer(writer_);
        if (old_) pennon::log::set_filter(*old_);
    }

    // Every line written so far, after the log thread has handed them on.
    std::vector<std::string> lines() {
        pennon::log::flush();
        std::lock_guard lock(writer_->mutex);
        return writer_->lines;
    }
    // Lines that begin with `prefix`.
    std::vector<std::string> starting(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& l : lines()) {
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        }
        return out;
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
    std::optional<pennon::log::Filter> old_;
};

}  // namespace pennon_core::testing
