#pragma once
// The one value stack every activation places its frame on. Allocated once at
// its full size and never grown, so a call never allocates; the top slots are
// kept back for the builtin library, natives and host work that must not fail.
#include <cstdint>
#include <memory>
#include <optional>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace pennon_core::avm2 {

inline constexpr uint32_t kValueStackCapacity = 200'000;
// Movie frames end at or below this slot.
inline constexpr uint32_t kMovieFrameLimit = 195'904;
// Builtin and native frames end at or below this slot.
inline constexpr uint32_t kBuiltinFrameLimit = 199'744;
// Below this many free slots an overflow can no longer be caught by script.
inline constexpr uint32_t kCatchableFreeSlots = 256;

// A frame's slots: a window of `count` slots from `first`.
struct FrameWindow {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t end() const noexcept { return first + count; }
};

class Stack {
public:
    // Told of each overflow: whether the error raised is catchable.
    using OverflowLog = void (*)(bool catchable);

    explicit Stack(OverflowLog log = nullptr);
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    // A frame of `slots` for a bytecode method; methods of the builtin
    // library may reach into the reserve. Its first `registers` are undefined.
    Result<FrameWindow> place_bytecode_frame(uint32_t slots, uint32_t registers, bool builtin_method);
    // The common case of place_bytecode_frame inline: a frame that fits
    // below the movie limit in slots already written once, its first slot
    // given (nullptr when the full placement must decide). Its registers
    // are left as they were: the caller writes every one before anything
    // reads the frame.
    [[gnu::always_inline]] Value* place_frame_unwritten(uint32_t slots, FrameWindow& frame) noexcept {
        const uint32_t end = length_ + slots;  // slots is at most the capacity: no overflow
        if (end > movie_fast_end_) [[unlikely]]
            return nullptr;
        frame = FrameWindow{length_, slots};
        Value* const first = values_.get() + length_;
        length_ = end;
        return first;
    }
    // A frame of `slots` for a native's arguments.
    Result<FrameWindow> place_native_frame(uint32_t slots);
    // Its common case inline, as place_frame_unwritten is for bytecode frames.
    std::optional<FrameWindow> place_native_frame_fast(uint32_t slots) noexcept {
        const uint32_t end = length_ + slots;  // slots is at most the capacity: no overflow
        if (end > kBuiltinFrameLimit || end > initialised_) [[unlikely]]
            return std::nullopt;
        const FrameWindow frame{length_, slots};
        length_ = end;
        return frame;
    }
    // A frame in the last slots, only while host work holds the last room.
    std::optional<FrameWindow> get_frame_in_last_room(uint32_t slots);
    // Frames go in reverse order of placement.
    void release(FrameWindow frame) {
        if (frame.end() != length_) [[unlikely]]
            released_out_of_order();
        length_ = frame.first;
    }

    // The error of a full stack: catchable #1023 while enough slots are
    // free, else a host error script cannot catch.
    Error value_stack_overflow() const;

    void write_undefined(uint32_t first, uint32_t count) noexcept;
    Value& at(uint32_t slot) noexcept { return values_.get()[slot]; }
    const Value& at(uint32_t slot) const noexcept { return values_.get()[slot]; }
    Value* slots(FrameWindow frame) noexcept { return values_.get() + frame.first; }

    uint32_t capacity() const noexcept { return kValueStackCapacity; }
    uint32_t length() const noexcept { return length_; }
    uint32_t initialised() const noexcept { return initialised_; }

    // Host work that must not fail for want of value stack holds the last
    // room for its duration; holds nest.
    void raise_last_room() noexcept { ++last_room_; }
    void lower_last_room();
    bool last_room_open() const noexcept { return last_room_ != 0; }

    // The slots of the frames placed (a collection inside a script: see
    // Avm2::collect_within).
    void trace(pennon_gc::Tracer& t) const;
    // The slots above the frames count as never written: what they held
    // need not live, and a frame placed there writes them again.
    void forget_above_top() noexcept {
        initialised_ = length_;
        movie_fast_end_ = initialised_ < kMovieFrameLimit ? initialised_ : kMovieFrameLimit;
    }

private:
    [[noreturn]] static void released_out_of_order();
    // Places [length, length + slots) when it ends at or below `limit`.
    std::optional<FrameWindow> place_below(uint32_t slots, uint32_t limit) noexcept;

    struct Free {
        void operator()(Value* p) const noexcept;
    };
    std::unique_ptr<Value, Free> values_;
    uint32_t length_ = 0;
    uint32_t initialised_ = 0;
    // The lower of kMovieFrameLimit and initialised_: where a frame placed
    // without writing its slots must end.
    uint32_t movie_fast_end_ = 0;
    uint32_t last_room_ = 0;
    OverflowLog log_ = nullptr;
};

// Holds the last room of a stack while alive.
class LastRoom {
public:
    explicit LastRoom(Stack& s) noexcept : s_(s) { s_.raise_last_room(); }
    ~LastRoom() { s_.lower_last_room(); }
    LastRoom(const LastRoom&) = delete;
    LastRoom& operator=(const LastRoom&) = delete;

private:
    Stack& s_;
};

}  // namespace pennon_core::avm2
