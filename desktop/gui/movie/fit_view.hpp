#pragma once
// A movie view outgrown by its player's drawn size is made again at that
// size before the player draws, so the picture is never stretched from a
// smaller texture. A smaller drawn size keeps the view (only its share shows).
#include "desktop/gui/movie/movie_presenter.hpp"

namespace pennon_gui {

// True when the view was made again (it is empty until drawn whole).
bool fit_movie_view(MoviePresenter& presenter);

}  // namespace pennon_gui
