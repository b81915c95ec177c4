#pragma once
// A renderer's handle of a registered bitmap. Handles are shared; each carries
// an id drawn once from a process-wide counter and never reused, so that caches
// keyed by a handle can't mistake a new bitmap at a freed address for an old one.
#include <atomic>
#include <cstdint>
#include <memory>

namespace pennon_render {

// Whether a bitmap's pixels can still change after registration.
struct ContentState {
    enum class Kind : std::uint8_t { Fixed, Versioned, Unknown };
    Kind kind = Kind::Unknown;
    std::uint64_t version = 0;
};

class BitmapHandleImpl {
public:
    BitmapHandleImpl() : id_(next_id()) {}
    virtual ~BitmapHandleImpl() = default;
    BitmapHandleImpl(const BitmapHandleImpl&) = delete;
    BitmapHandleImpl& operator=(const BitmapHandleImpl&) = delete;

    // True when the renderer lost the texture behind it (a device loss).
    virtual bool is_lost() const { return false; }
    // The holder should register the bitmap again.
    virtual bool needs_remaking() const { return false; }
    virtual ContentState content() const { return {}; }
    std::uint64_t id() const { return id_; }

private:
    static std::uint64_t next_id() {
        static std::atomic<std::uint64_t> counter{1};
        return counter.fetch_add(1, std::memory_order_relaxed);
    }
    std::uint64_t id_;
};

using BitmapHandle = std::shared_ptr<BitmapHandleImpl>;

}  // namespace pennon_render
