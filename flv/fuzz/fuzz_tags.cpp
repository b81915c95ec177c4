// FLV reader: a header and tags over arbitrary bytes; reading the same bytes as
// a growing buffer gives the same tags as reading them whole, and a tag whose
// bytes are all there never waits for more.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "flv/header.hpp"
#include "flv/tag.hpp"

using namespace flv_reader;

namespace {

// Whether the tag at pos has all its bytes (one of size 0 still reads a byte).
bool complete(Bytes in, std::uint64_t pos) {
    if (pos > in.size() || in.size() - pos < 15) return false;
    std::uint64_t size = (std::uint64_t{in[pos + 5]} << 16) | (std::uint64_t{in[pos + 6]} << 8) | in[pos + 7];
    return in.size() - pos - 15 >= std::max<std::uint64_t>(size, 1);
}

// The tags' positions and validity when read from the whole input.
std::vector<std::pair<std::uint64_t, bool>> walk(Bytes in, std::uint64_t pos) {
    std::vector<std::pair<std::uint64_t, bool>> seen;
    for (;;) {
        auto tag = tag::Tag::parse(in, pos);
        if (!tag) {
            if (complete(in, pos)) std::abort();
            break;
        }
        seen.emplace_back(pos, tag->is_invalid());
    }
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    std::uint64_t pos = 0;
    if (!Header::parse(in, pos)) pos = 0;
    auto whole = walk(in, pos);
    // Growing: offer the bytes in chunks of 7; each tag must come out once, unchanged.
    std::vector<std::pair<std::uint64_t, bool>> grown;
    std::uint64_t p = pos;
    for (std::size_t have = 0;; have = std::min(size, have + 7)) {
        Bytes part = in.first(have);
        for (;;) {
            auto tag = tag::Tag::parse(part, p);
            if (!tag) break;
            grown.emplace_back(p, tag->is_invalid());
        }
        if (have == size) break;
    }
    if (grown != whole) std::abort();
    return 0;
}
