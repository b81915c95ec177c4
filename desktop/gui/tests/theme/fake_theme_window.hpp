#pragma once
// A window whose system appearance the test sets, counting redraw requests.
#include <atomic>
#include <mutex>
#include <optional>

#include "desktop/gui/theme/theme.hpp"

namespace pennon_gui::testing {

class FakeThemeWindow : public ThemeWindow {
public:
    std::optional<Theme> theme() override {
        std::lock_guard lock(mutex_);
        return system_;
    }
    void request_redraw() override { ++redraws; }
    // Nothing: the window library can't tell.
    void set_system(std::optional<Theme> t) {
        std::lock_guard lock(mutex_);
        system_ = t;
    }
    std::atomic<int> redraws{0};

private:
    std::mutex mutex_;
    std::optional<Theme> system_;
};

}  // namespace pennon_gui::testing
