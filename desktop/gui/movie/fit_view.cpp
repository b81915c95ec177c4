/*
 * Refits the presenter's target when the drawn width or height exceeds it, even if only one does.
 */
#include "desktop/gui/movie/fit_view.hpp"

namespace pennon_gui {

bool fit_movie_view(MoviePresenter& presenter) {
    const auto [w, h] = presenter.drawn_size();
    if (w <= presenter.target_size.first && h <= presenter.target_size.second) return false;
    presenter.fit_target(false);
    return true;
}

}  // namespace pennon_gui
