/*
 * Turns an upload strategy into settings and emits the window target's code for PictureTarget.
 */
#include "render/gpu/presenter/presenter_window.hpp"

#include "render/gpu/presenter/presenter_window_impl.hpp"

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/picture_target.hpp"

namespace pennon_render_gpu {

namespace hy = pennon_render_software::hybrid;
using namespace pennon_webgpu;

hy::UploadSettings upload_settings(const Uploads& uploads, bool has_belt, bool banded) {
    hy::UploadSettings s;
    // A belt forces whole rectangles even when bands are asked for: bands with a belt gives true,
    // bands without one gives false.
    s.whole_rects = has_belt || (!uploads.bands && !banded);
    s.one_row_less = uploads.split;
    s.cap_writes = uploads.pieces;
    return s;
}

template class PresenterWindow<PictureTarget>;

}  // namespace pennon_render_gpu
