#pragma once
// The presenter of CPU pictures with a movie view as its target: how the
// hybrid renderer's pictures reach the view the window draws.
#include "desktop/gui/movie/movie_view.hpp"
#include "render/gpu/presenter/presenter.hpp"
#include "render/gpu/presenter/presenter_window.hpp"

namespace pennon_gui {

using MoviePresenter = pennon_render_gpu::Presenter<MovieView>;
using MoviePresenterWindow = pennon_render_gpu::PresenterWindow<MovieView>;

}  // namespace pennon_gui
