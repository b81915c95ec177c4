#pragma once
// The wall clock and time zone scripts see.
#include <chrono>
#include <cstdint>

namespace pennon_core {

class LocaleBackend {
public:
    virtual ~LocaleBackend() = default;
    // The current instant in UTC.
    virtual std::chrono::system_clock::time_point get_current_date_time() = 0;
    // The current local offset from UTC in seconds, east positive.
    virtual std::int32_t get_timezone() = 0;
};

class DefaultLocaleBackend final : public LocaleBackend {
public:
    std::chrono::system_clock::time_point get_current_date_time() override;
    std::int32_t get_timezone() override;
};

}  // namespace pennon_core
