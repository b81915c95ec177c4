#pragma once
// Cells for the fields of arena objects. Gc<T> gives only const access, so the
// changing side of a cell is reached through `gc.write(mc)`, which applies the
// write barrier:  node.write(mc).next.set(other);
// RefLock also checks borrows at run time (a changing borrow while another
// borrow is open is a bug and panics).
#include "gc/gc.hpp"

#include <cstdint>
#include <utility>

namespace pennon_gc {

template <class T>
class Lock {
public:
    using value_type = T;
    Lock() = default;
    explicit Lock(T value) : value_(std::move(value)) {}

    const T& get() const noexcept { return value_; }
    void set(T value) { value_ = std::move(value); }
    T replace(T value) { return std::exchange(value_, std::move(value)); }

    void trace(Tracer& tracer) const requires Traceable<T> { tracer.visit(value_); }

private:
    T value_{};
};

[[noreturn]] void borrow_conflict(bool for_change);

template <class T>
class RefLock {
public:
    using value_type = T;
    RefLock() = default;
    explicit RefLock(T value) : value_(std::move(value)) {}
    RefLock(const RefLock&) = delete;
    RefLock& operator=(const RefLock&) = delete;

    class Ref {
    public:
        explicit Ref(const RefLock& cell) : cell_(&cell) {
            if (cell.state_ < 0) borrow_conflict(false);
            ++cell.state_;
        }
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        ~Ref() { --cell_->state_; }
        const T& operator*() const noexcept { return cell_->value_; }
        const T* operator->() const noexcept { return &cell_->value_; }

    private:
        const RefLock* cell_;
    };
    class RefMut {
    public:
        explicit RefMut(RefLock& cell) : cell_(&cell) {
            if (cell.state_ != 0) borrow_conflict(true);
            cell.state_ = -1;
        }
        RefMut(const RefMut&) = delete;
        RefMut& operator=(const RefMut&) = delete;
        ~RefMut() { cell_->state_ = 0; }
        T& operator*() const noexcept { return cell_->value_; }
        T* operator->() const noexcept { return &cell_->value_; }

    private:
        RefLock* cell_;
    };

    Ref borrow() const { return Ref(*this); }
    RefMut borrow_mut() { return RefMut(*this); }

    void trace(Tracer& tracer) const requires Traceable<T> {
        // Tracing runs between mutate calls, when no borrow can be open.
        tracer.visit(value_);
    }

private:
    T value_{};
    mutable std::int32_t state_ = 0;  // >0 shared borrows, -1 a changing borrow
};

}  // namespace pennon_gc
