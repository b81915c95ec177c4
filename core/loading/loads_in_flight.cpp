#include "core/loading/loads_in_flight.hpp"

#include <atomic>
#include <memory>
#include <utility>

#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"

namespace pennon_loading {

namespace {

// Counts one load while it lives; moved-from tickets count nothing.
class LoadTicket {
public:
    explicit LoadTicket(std::shared_ptr<std::atomic<std::uint32_t>> count) : count_(std::move(count)) {
        count_->fetch_add(1, std::memory_order_relaxed);
    }
    LoadTicket(LoadTicket&& other) noexcept = default;
    LoadTicket& operator=(LoadTicket&&) = delete;
    LoadTicket(const LoadTicket&) = delete;
    ~LoadTicket() {
        if (count_) count_->fetch_sub(1, std::memory_order_relaxed);
    }

private:
    std::shared_ptr<std::atomic<std::uint32_t>> count_;
};

pennon::Future<pennon_core::LoadResult> ticketed_load(LoadTicket ticket, pennon::Future<pennon_core::LoadResult> load) {
    co_return co_await load;
}

}  // namespace

pennon::Future<pennon_core::LoadResult> counted_load(pennon_core::UpdateContext& ctx,
                                                     pennon::Future<pennon_core::LoadResult> load) {
    return ticketed_load(LoadTicket(ctx.root.loads_in_flight), std::move(load));
}

}  // namespace pennon_loading
