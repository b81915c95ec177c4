/*
 * Answers the window's questions about size and GPU memory from the wrapped backend, and is built
 * here for PictureTarget.
 */
#include "render/gpu/presenter/backend_shell.hpp"

#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/memory_hints.hpp"
#include "render/gpu/picture_target.hpp"

#include <algorithm>

namespace pennon_render_gpu {

template <class T>
std::pair<std::uint32_t, std::uint32_t> BackendShell<T>::viewport() const {
    const auto size = backend_.viewport_dimensions();
    return {size.width, size.height};
}

template <class T>
std::uint64_t BackendShell<T>::gpu_memory_in_use() const {
    const auto& d = *backend_.descriptors();
    // Every kind counted; this backend holds no memory for good beside them.
    const std::uint64_t counted = d.memory->in_use();
    const auto& target = backend_.target();
    const std::uint64_t own = counted + std::uint64_t{target.width()} * target.height() * 4;
    // The two figures can cover the same memory, so the larger is taken and not the sum. A 1920 x
    // 1080 target alone puts 8,294,400 bytes into own.
    return std::max(device_memory_in_use(d.device), own);
}

template class BackendShell<PictureTarget>;

}  // namespace pennon_render_gpu
