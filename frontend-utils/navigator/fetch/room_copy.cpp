#include "frontend-utils/navigator/fetch/room_copy.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pennon_navigator::fetch {

void stream_copy(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
#if defined(__SSE2__)
    // SSE2 is part of every x86-64 CPU: no level to choose at run time.
    constexpr std::size_t line = 64;
    // Whole lines streamed: a part of one would be read from memory anyway.
    const std::size_t head = std::min(n, (line - (reinterpret_cast<std::uintptr_t>(to) & (line - 1))) & (line - 1));
    std::memcpy(to, from, head);
    to += head;
    from += head;
    n -= head;
    const std::size_t blocks = n / line;
    for (std::size_t i = 0; i < blocks; ++i, to += line, from += line) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
    }
    std::memcpy(to, from, n % line);
    // Streamed stores are weakly ordered: they are made visible before the
    // room is handed on (under a lock whose release alone would not order them).
    _mm_sfence();
#else
    std::memcpy(to, from, n);
#endif
}

void append_to_room(Room& room, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > room.capacity() - room.size()) room.extend_written(bytes.size());  // panics
    std::uint8_t* to = room.data() + room.size();
    if (room.capacity() >= streamed_room) stream_copy(to, bytes.data(), bytes.size());
    else std::memcpy(to, bytes.data(), bytes.size());
    room.extend_written(bytes.size());
}

}  // namespace pennon_navigator::fetch
