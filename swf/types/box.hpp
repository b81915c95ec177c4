/*
 * Gives a heap-allocated T the behaviour of a plain value: copies allocate their own T and
 * equality compares contents, not addresses.
 */
#pragma once
// An owning pointer that copies its value deeply, for records kept out of line.
#include <memory>
#include <utility>

namespace swf::types {

template <class T>
class Box {
public:
    Box() : p_(std::make_unique<T>()) {}
    explicit Box(T value) : p_(std::make_unique<T>(std::move(value))) {}
    Box(const Box& o) : p_(std::make_unique<T>(*o.p_)) {}
    // Leaves the source holding null. Assign to that box again before it is dereferenced, copied
    // from or compared.
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& o) {
        if (this != &o) p_ = std::make_unique<T>(*o.p_);
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;

    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }
    T* get() { return p_.get(); }
    const T* get() const { return p_.get(); }

    friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

private:
    std::unique_ptr<T> p_;
};

}  // namespace swf::types
