/*
 * Places frames on one fixed run of value slots by moving length_ up, and constructs a slot when a
 * frame first covers it. A placement tries the limit for its kind of caller, then, for builtin
 * methods and natives, the last slots while the last room is held, and otherwise returns the
 * overflow error. Tracing reads the slots below length_, so those must hold constructed values.
 */
#include "core/avm2/stack.hpp"

#include <new>

#include "base/panic.hpp"

namespace pennon_core::avm2 {

void Stack::Free::operator()(Value* p) const noexcept { std::allocator<Value>().deallocate(p, kValueStackCapacity); }

// Raw storage: slots are written only when a frame first reaches them.
Stack::Stack(OverflowLog log) : values_(std::allocator<Value>().allocate(kValueStackCapacity)), log_(log) {}

std::optional<FrameWindow> Stack::place_below(uint32_t slots, uint32_t limit) noexcept {
    uint32_t end = 0;
    // A failure changes nothing, so the caller may try again with a higher limit.
    if (__builtin_add_overflow(length_, slots, &end) || end > limit || end > capacity()) return std::nullopt;
    if (end > initialised_) {
        for (uint32_t i = initialised_; i < end; ++i) std::construct_at(values_.get() + i);
        initialised_ = end;
        // place_frame_unwritten checks only this bound, so it must follow initialised_.
        movie_fast_end_ = initialised_ < kMovieFrameLimit ? initialised_ : kMovieFrameLimit;
    }
    const FrameWindow frame{length_, slots};
    length_ = end;
    return frame;
}

Result<FrameWindow> Stack::place_bytecode_frame(uint32_t slots, uint32_t registers, bool builtin_method) {
    std::optional<FrameWindow> frame = place_below(slots, kMovieFrameLimit);
    if (!frame && builtin_method) {
        frame = place_below(slots, kBuiltinFrameLimit);
        if (!frame) frame = get_frame_in_last_room(slots);
    }
    if (!frame) return fail(value_stack_overflow());
    // Slots past the registers may keep what an earlier frame left in them.
    write_undefined(frame->first, registers < slots ? registers : slots);
    return *frame;
}

Result<FrameWindow> Stack::place_native_frame(uint32_t slots) {
    std::optional<FrameWindow> frame = place_below(slots, kBuiltinFrameLimit);
    if (!frame) frame = get_frame_in_last_room(slots);
    if (!frame) return fail(value_stack_overflow());
    return *frame;
}

std::optional<FrameWindow> Stack::get_frame_in_last_room(uint32_t slots) {
    if (!last_room_open()) return std::nullopt;
    return place_below(slots, kValueStackCapacity);
}

void Stack::released_out_of_order() { pennon::panic("value stack frame released out of order"); }

Error Stack::value_stack_overflow() const {
    // At length 199,744 there are 256 slots free and script can catch the error; at 199,745 it
    // cannot.
    const bool catchable = capacity() - length_ >= kCatchableFreeSlots;
    if (log_) log_(catchable);
    if (catchable) return Error::make(ErrorClass::StackOverflowError, 1023, {});
    return Error::host("The AVM2 value stack is used up");
}

void Stack::write_undefined(uint32_t first, uint32_t count) noexcept {
    Value* p = values_.get() + first;
    for (uint32_t i = 0; i < count; ++i) p[i] = Value::undefined();
}

void Stack::lower_last_room() {
    if (last_room_ == 0) pennon::panic("value stack last room lowered more often than raised");
    --last_room_;
}

void Stack::trace(pennon_gc::Tracer& t) const {
    const Value* p = values_.get();
    for (uint32_t i = 0; i < length_; ++i) p[i].trace(t);
}

}  // namespace pennon_core::avm2
