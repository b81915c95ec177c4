#pragma once
// A pool of reusable GPU resources of one kind: resources given back wait
// idle, stamped with the pool's frame, and are handed out again to requests
// they fit; a handed-out resource travels in an entry that gives it back when
// dropped, or destroys it when the pool is gone.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace pennon_render_gpu {

class Descriptors;

// A description without data: every idle resource fits every request.
struct AlwaysCompatible {};

// `Context` is what making a resource needs (the device set).
template <class T, class D, class Context = Descriptors>
class BufferPool {
    struct Idle {
        T item;
        D description;
        std::uint64_t stamp;
    };
    struct Available {
        std::mutex lock;
        std::vector<Idle> list;
        std::uint64_t frame = 0;
        std::atomic<std::uint64_t> out{0};  // entries holding a resource of this pool
    };

public:
    using Constructor = std::function<T(const Context&, const D&)>;
    // How much an idle resource has to spare for a request; none: it does not fit.
    using Fit = std::function<std::optional<std::uint64_t>(const D& idle, const D& wanted)>;

    class Entry {
    public:
        Entry() = default;
        Entry(Entry&& other) noexcept : item_(std::move(other.item_)), pool_(std::move(other.pool_)) {
            other.item_.reset();
            other.pool_.reset();
        }
        Entry& operator=(Entry&& other) noexcept {
            if (this != &other) {
                give_back();
                item_ = std::move(other.item_);
                pool_ = std::move(other.pool_);
                other.item_.reset();
                other.pool_.reset();
            }
            return *this;
        }
        ~Entry() { give_back(); }

        T& item() { return item_->first; }
        const T& item() const { return item_->first; }
        // The resource's own description (a reused one may be larger than asked).
        const D& description() const { return item_->second; }
        // The resource will not go back: it is destroyed with the entry.
        void detach() {
            if (auto pool = pool_.lock()) pool->out.fetch_sub(1);
            pool_.reset();
        }

    private:
        friend class BufferPool;
        void give_back() {
            if (!item_) return;
            auto item = std::move(*item_);
            item_.reset();
            auto pool = pool_.lock();
            pool_.reset();
            if (!pool) return;  // the resource goes with `item`
            std::lock_guard guard(pool->lock);
            pool->out.fetch_sub(1);
            pool->list.push_back({std::move(item.first), std::move(item.second), pool->frame});
        }
        std::optional<std::pair<T, D>> item_;
        std::weak_ptr<Available> pool_;
    };

    BufferPool(Constructor make, Fit fit)
        : available_(std::make_shared<Available>()), make_(std::move(make)), fit_(std::move(fit)) {}
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // An idle resource that fits with the least to spare (the earlier of equals), else a new one.
    Entry take(const Context& context, const D& wanted) {
        Entry entry;
        {
            std::lock_guard guard(lock());
            auto& list = available_->list;
            std::size_t best = list.size();
            std::uint64_t least = UINT64_MAX;
            for (std::size_t i = 0; i < list.size(); ++i) {
                const auto spare = fit_(list[i].description, wanted);
                if (!spare || (best < list.size() && *spare >= least)) continue;
                best = i;
                least = *spare;
            }
            if (best < list.size()) {
                entry.item_.emplace(std::move(list[best].item), std::move(list[best].description));
                if (best + 1 != list.size()) list[best] = std::move(list.back());
                list.pop_back();
            }
        }
        if (!entry.item_) entry.item_.emplace(make_(context, wanted), wanted);
        available_->out.fetch_add(1);
        entry.pool_ = available_;
        return entry;
    }

    bool has_idle() const {
        std::lock_guard guard(lock());
        return !available_->list.empty();
    }
    std::size_t idle() const {
        std::lock_guard guard(lock());
        return available_->list.size();
    }
    // Idle resources and entries still holding one.
    std::uint64_t live_count() const {
        std::lock_guard guard(lock());
        return available_->list.size() + available_->out.load();
    }
    // Drops the idle resource given back longest ago; false when none is idle.
    bool release_oldest() {
        std::lock_guard guard(lock());
        auto& list = available_->list;
        if (list.empty()) return false;
        std::size_t oldest = 0;
        for (std::size_t i = 1; i < list.size(); ++i)
            if (list[i].stamp < list[oldest].stamp) oldest = i;
        if (oldest + 1 != list.size()) list[oldest] = std::move(list.back());
        list.pop_back();
        return true;
    }
    void release_all() {
        std::lock_guard guard(lock());
        available_->list.clear();
    }
    void set_frame(std::uint64_t frame) {
        std::lock_guard guard(lock());
        available_->frame = frame;
    }
    // Moves to `frame` and drops, keeping the others' order, what has been idle more than `most` frames.
    void end_frame(std::uint64_t frame, std::uint64_t most) {
        std::lock_guard guard(lock());
        available_->frame = frame;
        std::erase_if(available_->list, [&](const Idle& i) { return frame - i.stamp > most; });
    }

private:
    std::mutex& lock() const { return available_->lock; }
    std::shared_ptr<Available> available_;
    Constructor make_;
    Fit fit_;
};

}  // namespace pennon_render_gpu
