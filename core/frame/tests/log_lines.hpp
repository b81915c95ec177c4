#pragma once
// Collects the log lines of one target while alive, at every level.
#include <string>
#include <utility>

#include "core/tests/log_capture.hpp"

namespace pennon_core::testing {

class LogLines : public LogCapture {
public:
    explicit LogLines(std::string target) : LogCapture(std::move(target), AllLevels) {}
};

}  // namespace pennon_core::testing
