/*
 * Resizes the all-GPU renderer's view by making a new one when the size, at least 1 by 1, differs.
 */
#include "desktop/gui/movie_creation/movie_view_source.hpp"

#include <algorithm>

namespace pennon_gui {

void MovieViewSource::resize(std::uint32_t width, std::uint32_t height) {
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    if (width == view_.width() && height == view_.height()) return;
    view_ = make_(width, height);
}

}  // namespace pennon_gui
