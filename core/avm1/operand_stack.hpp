#pragma once
// The operand stack: a growable array of values with the few operations the
// action loop needs, each a pointer step (no size arithmetic on a push).
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

#include "core/avm1/value.hpp"

namespace pennon_core::avm1 {

class OperandStack {
public:
    OperandStack() = default;
    OperandStack(const OperandStack&) = delete;
    OperandStack& operator=(const OperandStack&) = delete;
    ~OperandStack() { std::allocator<Value>().deallocate(begin_, capacity()); }

    std::size_t size() const noexcept { return static_cast<std::size_t>(end_ - begin_); }
    std::size_t capacity() const noexcept { return static_cast<std::size_t>(cap_ - begin_); }
    bool empty() const noexcept { return end_ == begin_; }
    bool full() const noexcept { return end_ == cap_; }
    Value* data() noexcept { return begin_; }
    const Value* begin() const noexcept { return begin_; }
    const Value* end() const noexcept { return end_; }
    Value& operator[](std::size_t i) noexcept { return begin_[i]; }
    Value& back() noexcept { return end_[-1]; }
    void pop_back() noexcept { --end_; }
    // Whether n more values fit without growing; a caller that writes them
    // at top() passes filled_to the end of what it wrote.
    bool holds(std::size_t n) const noexcept { return static_cast<std::size_t>(cap_ - end_) >= n; }
    Value* top() noexcept { return end_; }
    void filled_to(Value* end) noexcept { end_ = end; }
    // Only when not full.
    void push_unchecked(Value v) noexcept { ::new (static_cast<void*>(end_++)) Value(v); }
    // Doubles the storage when full.
    void push_back(Value v) {
        if (full()) reserve(capacity() == 0 ? 16 : capacity() * 2);
        push_unchecked(v);
    }
    void truncate(std::size_t n) noexcept {
        if (n < size()) end_ = begin_ + n;
    }
    // The top n values go; n is at most the size.
    void drop(std::size_t n) noexcept { end_ -= n; }
    void reserve(std::size_t n) {
        if (n <= capacity()) return;
        static_assert(std::is_trivially_copyable_v<Value> && std::is_trivially_destructible_v<Value>);
        Value* fresh = std::allocator<Value>().allocate(n);
        const std::size_t len = size();
        if (len) std::memcpy(static_cast<void*>(fresh), begin_, len * sizeof(Value));
        std::allocator<Value>().deallocate(begin_, capacity());
        begin_ = fresh;
        end_ = fresh + len;
        cap_ = fresh + n;
    }

private:
    Value* begin_ = nullptr;
    Value* end_ = nullptr;
    Value* cap_ = nullptr;
};

}  // namespace pennon_core::avm1
