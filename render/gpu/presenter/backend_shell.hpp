#pragma once
// The all-GPU backend seen as a shell of the window: its device set, target
// and viewport (which is also its drawn size), its GPU memory, and device
// replacement.
#include "render/gpu/gpu_backend.hpp"
#include "render/gpu/presenter/shell.hpp"

namespace pennon_render_gpu {

template <class T>
class BackendShell final : public Shell<T> {
public:
    explicit BackendShell(GpuRenderBackend<T>& backend) : backend_(backend) {}

    const std::shared_ptr<Descriptors>& descriptors() const override { return backend_.descriptors(); }
    const T& target() const override { return backend_.target(); }
    std::pair<std::uint32_t, std::uint32_t> viewport() const override;
    std::pair<std::uint32_t, std::uint32_t> drawn_size() const override { return viewport(); }
    void replace_device(std::shared_ptr<Descriptors> descriptors, T target) override {
        backend_.replace_device(std::move(descriptors), std::move(target));
    }
    std::uint64_t gpu_memory_in_use() const override;

private:
    GpuRenderBackend<T>& backend_;
};

}  // namespace pennon_render_gpu
