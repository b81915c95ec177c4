#pragma once
// A renderer's handle of a registered shape. Like bitmap handles, each carries
// an id that is never reused.
#include <atomic>
#include <cstdint>
#include <memory>

namespace pennon_render {

class ShapeHandleImpl {
public:
    ShapeHandleImpl() : id_(next_id()) {}
    virtual ~ShapeHandleImpl() = default;
    ShapeHandleImpl(const ShapeHandleImpl&) = delete;
    ShapeHandleImpl& operator=(const ShapeHandleImpl&) = delete;

    // Registered while a bitmap its fills use was not available.
    virtual bool is_missing_bitmaps() const = 0;
    // Has to be registered again (device replaced, a bitmap it uses remade).
    virtual bool needs_remaking() const = 0;
    // Its picture can no longer change.
    virtual bool is_fixed() const = 0;
    std::uint64_t id() const { return id_; }

private:
    static std::uint64_t next_id() {
        static std::atomic<std::uint64_t> counter{1};
        return counter.fetch_add(1, std::memory_order_relaxed);
    }
    std::uint64_t id_;
};

using ShapeHandle = std::shared_ptr<ShapeHandleImpl>;

}  // namespace pennon_render
