// The presenter and its window target built for movie views.
#include "desktop/gui/movie/movie_presenter.hpp"

#include "render/gpu/presenter/presenter_impl.hpp"
#include "render/gpu/presenter/presenter_window_impl.hpp"

namespace pennon_render_gpu {

template class Presenter<pennon_gui::MovieView>;
template class PresenterWindow<pennon_gui::MovieView>;

}  // namespace pennon_render_gpu
