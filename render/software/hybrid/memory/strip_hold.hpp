#pragma once
// A backend's hold on the kept shape strips and shapes: while any backend of
// the process finds memory short, strips aren't kept across frames and shapes
// aren't kept across movies.
#include <atomic>
#include <cstdint>

namespace pennon_render_software::hybrid {

// Backends that hold strips short.
std::int32_t short_renderers() noexcept;

class StripHold {
public:
    StripHold() = default;
    StripHold(const StripHold&) = delete;
    StripHold& operator=(const StripHold&) = delete;
    // Lets go of the hold.
    ~StripHold() { hold_strips_short(false); }

    void hold_strips_short(bool hold);
    bool held() const noexcept { return short_hold_; }

private:
    bool short_hold_ = false;
};

}  // namespace pennon_render_software::hybrid
