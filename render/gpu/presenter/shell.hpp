#pragma once
// What the window side asks of anything that puts GPU pictures into a window
// (the presenter of CPU pictures, the all-GPU backend): its device set,
// target and sizes, its GPU memory, and moving onto a replacement device.
#include <cstdint>
#include <memory>
#include <utility>

namespace pennon_render_gpu {

class Descriptors;

template <class T>
class Shell {
public:
    virtual ~Shell() = default;
    virtual const std::shared_ptr<Descriptors>& descriptors() const = 0;
    virtual const T& target() const = 0;
    virtual std::pair<std::uint32_t, std::uint32_t> viewport() const = 0;
    virtual std::pair<std::uint32_t, std::uint32_t> drawn_size() const = 0;
    // After a lost GPU was replaced: the new device set and a target made on it.
    virtual void replace_device(std::shared_ptr<Descriptors> descriptors, T target) = 0;
    virtual std::uint64_t gpu_memory_in_use() const = 0;
};

}  // namespace pennon_render_gpu
