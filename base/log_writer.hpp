#pragma once
// Log writers: where queued lines end up. One thread of the logging facility
// hands each line to every installed writer in order.
#include "base/log.hpp"

#include <chrono>
#include <memory>
#include <string_view>

namespace pennon::log {

struct Record {
    Level level;
    std::string_view target;
    std::string_view message;
    std::chrono::system_clock::time_point time;
};

class Writer {
public:
    virtual ~Writer() = default;
    // Called on the log writer thread only.
    virtual void write(const Record& record) = 0;
    // After each batch of lines.
    virtual void flush() {}
};

void add_writer(std::shared_ptr<Writer> writer);
void remove_writer(const std::shared_ptr<Writer>& writer);

// The standard-output writer, installed from the start.
std::shared_ptr<Writer> standard_output_writer();

// For tools whose standard output is their result: the log leaves standard
// output and goes to standard error instead, a "target: message" line each.
void log_to_standard_error();

}  // namespace pennon::log
