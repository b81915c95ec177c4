#pragma once
// A large body's room is faulted in on the blocking pool a little ahead of
// the bytes the transfer writes into it, so that the transfer's thread only
// copies: zeroing fresh pages there costs more than the copy itself. Only a
// window ahead of the bytes that came is made ready, so a server announcing
// more than it sends costs no more memory than the bytes it sent.
#include <cstdint>

namespace pennon_navigator::fetch {

inline constexpr std::uint64_t prefault_window = std::uint64_t{32} << 20;

class RoomPrefault {
public:
    // A new room of `capacity` bytes at `data` (its first `size` bytes
    // count as filled).
    void room(const void* data, std::uint64_t capacity, std::uint64_t size);
    // `filled` bytes of the room are written: the window after them is asked for.
    void filled(std::uint64_t filled);

private:
    std::uintptr_t base_ = 0;
    std::uint64_t capacity_ = 0;
    std::uint64_t asked_ = 0;
};

}  // namespace pennon_navigator::fetch
