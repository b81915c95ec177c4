/*
 * Decodes the built-in PNG into tightly packed RGBA rows that no longer depend on GDK, and turns
 * such an image back into a pixbuf that shares no memory with it.
 */
#include "desktop/launcher/window/window_icon.hpp"

#include "desktop/launcher/window/icon_png.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace pennon_launcher {

std::optional<IconImage> window_icon() {
    auto png = launcher_icon_png();
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return std::nullopt;
    bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
    // A loader must be closed before its last reference goes, even after a failed write, so the
    // call stands left of the && and runs in both cases.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    GdkPixbuf* decoded = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<IconImage> icon;
    if (decoded) {
        // Both branches give a reference of our own, so the one unref below fits either; the
        // decoded pixbuf itself belongs to the loader.
        GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(decoded) ? static_cast<GdkPixbuf*>(g_object_ref(decoded))
                                                            : gdk_pixbuf_add_alpha(decoded, false, 0, 0, 0);
        int w = gdk_pixbuf_get_width(rgba), h = gdk_pixbuf_get_height(rgba);
        int stride = gdk_pixbuf_get_rowstride(rgba);
        if (w > 0 && h > 0 && gdk_pixbuf_get_bits_per_sample(rgba) == 8 && gdk_pixbuf_get_n_channels(rgba) == 4) {
            IconImage image{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), {}};
            const guchar* pixels = gdk_pixbuf_read_pixels(rgba);
            // Rows may be padded, so each is copied without its tail: at w = 3 a row gives 12
            // bytes even when the stride is 16.
            for (int y = 0; y < h; ++y)
                image.rgba.insert(
                    image.rgba.end(), pixels + static_cast<std::ptrdiff_t>(y) * stride,
                    pixels + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(w) * 4);
            if (image.rgba.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
                icon = std::move(image);
        }
        g_object_unref(rgba);
    }
    g_object_unref(loader);
    return icon;
}

GdkPixbuf* icon_pixbuf(const IconImage& icon) {
    // The pixbuf uses the bytes in place, so they live in a heap copy that the destroy callback
    // deletes.
    auto* copy = new std::vector<std::uint8_t>(icon.rgba);
    return gdk_pixbuf_new_from_data(
        copy->data(), GDK_COLORSPACE_RGB, true, 8, static_cast<int>(icon.width), static_cast<int>(icon.height),
        static_cast<int>(icon.width * 4),
        [](guchar*, gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, copy);
}

}  // namespace pennon_launcher
