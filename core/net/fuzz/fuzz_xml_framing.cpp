// XML-socket framing: the input cut into chunks (each chunk's length is its
// first byte), appended to a read buffer and split at zero bytes; the
// messages joined again with their zeros must give back every byte that
// ended in a zero, in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/net/socket_buffer.hpp"

namespace {
bool fuzz_admits_small(std::uint64_t bytes) { return bytes <= (std::uint64_t{1} << 16); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pennon_core::SocketReadBuffer buffer;
    std::vector<std::uint8_t> sent, joined;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t n = std::min<std::size_t>(data[i], size - i - 1);
        const std::span<const std::uint8_t> chunk(data + i + 1, n);
        i += 1 + n;
        if (!buffer.append(chunk, &fuzz_admits_small)) break;
        sent.insert(sent.end(), chunk.begin(), chunk.end());
        while (auto m = buffer.next_message()) {
            joined.insert(joined.end(), m->begin(), m->end());
            joined.push_back(0);
        }
        // Every whole message is out: what waits holds no zero byte.
        for (std::uint8_t b : buffer.bytes())
            if (b == 0) __builtin_trap();
        if (joined.size() + buffer.size() != sent.size()) __builtin_trap();
    }
    if (!std::equal(joined.begin(), joined.end(), sent.begin())) __builtin_trap();
    return 0;
}
