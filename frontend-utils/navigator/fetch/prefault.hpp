#pragma once
// A large body's room is faulted in by threads of its own a little ahead of
// the bytes the transfer writes into it, so that the transfer's thread only
// copies: getting fresh pages from the system (zeroed, on a virtual machine
// often fetched from its host) costs more than the copy itself, and runs at
// the speed of a few threads at once only. Only a window ahead of the bytes
// that came is made ready, so a server announcing more than it sends costs no
// more memory than that window; the window is shared by the rooms filling at
// once, and their pages are asked for as their bytes come, so the pages
// readied first are those of the transfers that have bytes first. The asks
// come from the thread that writes the bytes: a reader woken late (a busy
// machine) would ask after the writer had faulted the pages in itself.
#include <cstdint>

namespace pennon_navigator::fetch {

// The memory readied ahead of the bytes, for all rooms filling at once.
inline constexpr std::uint64_t prefault_window = std::uint64_t{32} << 20;
// One job of the faulting threads (a huge page's size, where the system
// gathers small pages into huge ones later).
inline constexpr std::uint64_t prefault_step = std::uint64_t{2} << 20;
// Each room keeps at least this much ready ahead, however many fill at once.
// Steps are asked for whole, so a new one is asked when the bytes are a step
// less than this short of it: with twenty rooms filling at once, a lead of
// one step was often overtaken before the threads came to it in their turn,
// and the writer faulted the pages in itself.
inline constexpr std::uint64_t prefault_least_ahead = 3 * prefault_step;
// A body without a length leads by no more than this: a longer lead only
// covers the threads waiting longer for a core, and every page of it past
// the body's end is faulted in for nothing (a 200 MB body closed by its
// connection, led by the whole window, faulted 30 MB past its end).
inline constexpr std::uint64_t prefault_open_most_ahead = 4 * prefault_step;

class RoomPrefault {
public:
    RoomPrefault() = default;
    RoomPrefault(const RoomPrefault&) = delete;
    RoomPrefault& operator=(const RoomPrefault&) = delete;
    ~RoomPrefault();

    // A new room of `capacity` bytes at `data`, into which `coming` bytes
    // are about to be copied: their pages are asked for first (the prefault
    // threads ready them while the copy runs), with a little after them.
    // The first `written` bytes are in it already (their pages are in).
    // An `open_ended` room is filled by a body of unknown length: its lead
    // is kept to a part of the bytes come so far, since the pages readied
    // past the body's end were faulted in for nothing.
    void room(const void* data, std::uint64_t capacity, std::uint64_t coming, std::uint64_t written = 0,
              bool open_ended = false);
    // More of the same room may be filled, up to `capacity` bytes in all.
    void widen(std::uint64_t capacity);
    // `filled` bytes of the room are written: the window after them is asked for.
    void filled(std::uint64_t filled);
    // The room is whole: it no longer takes a share of the window.
    void end();

private:
    void ask(std::uint64_t filled, std::uint64_t ahead);

    std::uintptr_t base_ = 0;
    std::uint64_t capacity_ = 0;
    std::uint64_t asked_ = 0;
    bool counted_ = false;
    bool open_ended_ = false;
};

// Starts the faulting threads ahead of any room: started at a room's first
// bytes, they and the writer waited on the address space while the threads'
// stacks were mapped.
void start_prefault_threads();

// Waits until every page asked for so far was faulted in (tests).
void wait_prefaulted();

}  // namespace pennon_navigator::fetch
