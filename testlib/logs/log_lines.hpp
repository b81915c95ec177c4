#pragma once
// The log lines of some targets written while alive. With AllLevels the
// targets' debug lines also pass the filter for that time.
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/log_filter.hpp"
#include "base/log_writer.hpp"

namespace pennon::testing {

class LogLines {
public:
    enum Levels { Filtered, AllLevels };
    explicit LogLines(std::string target, Levels levels = Filtered)
        : LogLines(std::vector<std::string>{std::move(target)}, levels) {}
    explicit LogLines(std::vector<std::string> targets, Levels levels = Filtered) {
        pennon::log::flush();  // earlier lines still on their way stay out
        if (levels == AllLevels) {
            std::string directives = "warn";
            for (const auto& t : targets) directives += "," + t + "=debug";
            old_ = pennon::log::current_filter();
            pennon::log::set_filter(pennon::log::parse_filter(directives).filter);
        }
        writer_ = std::make_shared<Writer>(std::move(targets));
        pennon::log::add_writer(writer_);
    }
    ~LogLines() {
        pennon::log::remove_writer(writer_);
        if (old_) pennon::log::set_filter(*old_);
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    // Every line written so far, after the log thread has handed them on.
    std::vector<std::string> lines() {
        pennon::log::flush();
        std::lock_guard lock(writer_->mutex);
        return writer_->lines;
    }
    // The lines that begin with `prefix`.
    std::vector<std::string> starting(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& l : lines()) {
            if (l.rfind(prefix, 0) == 0) out.push_back(std::move(l));
        }
        return out;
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
    std::optional<pennon::log::Filter> old_;
};

}  // namespace pennon::testing
