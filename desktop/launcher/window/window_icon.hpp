#pragma once
// The built-in icon decoded for windows (and the tray).
#include <cstdint>
#include <optional>
#include <vector>

typedef struct _GdkPixbuf GdkPixbuf;

namespace pennon_launcher {

struct IconImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top down
};

// None when the image doesn't decode, has a side of 0, or the byte count
// isn't width x height x 4.
std::optional<IconImage> window_icon();
// A new pixbuf of the image (owned by the caller), for gtk_window_set_icon.
GdkPixbuf* icon_pixbuf(const IconImage& icon);

}  // namespace pennon_launcher
