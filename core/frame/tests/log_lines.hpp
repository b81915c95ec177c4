#pragma once
// Collects the log lines of one target while alive, at every level.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/log_filter.hpp"
#include "base/log_writer.hpp"

namespace pennon_core::testing {

class LogLines {
public:
    explicit LogLines(std::string target) : writer_(std::make_shared<Writer>(target)) {
        pennon::log::flush();  // lines of earlier tests stay out
        old_ = pennon::log::current_filter();
        pennon::log::set_filter(pennon::log::parse_filter("warn," + target + "=debug").filter);
        pennon::log::add_writer(writer_);
    }
    ~LogLines() {
        pennon::log::remove_writer(writer_);
        pennon::log::set_filter(old_);
    }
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
    pennon::log::Filter old_;
};

}  // namespace pennon_core::testing
