#pragma once
// Shrinking a window that doesn't fit its screen, frame included.
#include <cstdint>
#include <optional>

typedef struct _GtkWindow GtkWindow;

namespace pennon_launcher {

struct PixelSize {
    std::uint32_t width = 0, height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Logical pixels times the scale, rounded half away from zero, kept in range.
std::uint32_t to_physical(double logical, double scale);
// The new inner size in physical pixels, none when the window fits as it is.
std::optional<PixelSize> fitted_inner_size(PixelSize inner, PixelSize outer, PixelSize screen);

// Shrinks the window so that it fits its monitor; its position stays.
void fit_on_screen(GtkWindow* window);

}  // namespace pennon_launcher
