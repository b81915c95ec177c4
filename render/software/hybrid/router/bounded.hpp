/*
 * Keeps entries in order of arrival in a deque, so that indices and iterators run from oldest to
 * newest and callers can take the last few from the end.
 */
#pragma once
// A list of fixed capacity: taking an entry when full drops the oldest first.
#include <cstddef>
#include <deque>
#include <optional>

namespace pennon_render_software::hybrid {

template <class T>
class Bounded {
public:
    explicit Bounded(std::size_t capacity) : capacity_(capacity) {}

    void push(T value) {
        // Without this, a capacity of zero would reach pop_front on an empty deque, which is
        // undefined.
        if (capacity_ == 0) return;
        if (items_.size() >= capacity_) items_.pop_front();
        items_.push_back(std::move(value));
    }
    void clear() { items_.clear(); }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    std::size_t capacity() const { return capacity_; }
    bool full() const { return items_.size() >= capacity_; }
    // Needs a non-empty list; newest() is the form that copes with an empty one.
    const T& back() const { return items_.back(); }
    const T& operator[](std::size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    std::optional<T> newest() const {
        if (items_.empty()) return std::nullopt;
        return items_.back();
    }
    const std::deque<T>& items() const { return items_; }

private:
    std::size_t capacity_;
    std::deque<T> items_;
};

}  // namespace pennon_render_software::hybrid
