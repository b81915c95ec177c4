#include "swf/avm2/tests/movie_abc.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

namespace bytecode_test {
namespace {

std::atomic<bool> g_probing{false};
std::atomic<std::size_t> g_largest{0};

void note(std::size_t n) {
    if (!g_probing.load(std::memory_order_relaxed)) return;
    std::size_t cur = g_largest.load(std::memory_order_relaxed);
    while (n > cur && !g_largest.compare_exchange_weak(cur, n)) {
    }
}

std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}

}  // namespace

AllocationProbe::AllocationProbe() {
    g_largest = 0;
    g_probing = true;
}
AllocationProbe::~AllocationProbe() { g_probing = false; }
std::size_t AllocationProbe::largest() const { return g_largest.load(); }

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string fixture_movie(const std::string& name) {
    return std::string(SWF_BYTECODE_FIXTURES) + "/" + name + ".swf";
}

std::vector<std::vector<std::uint8_t>> abc_blocks(const std::vector<std::uint8_t>& swf) {
    if (swf.size() < 9 || std::memcmp(swf.data(), "FWS", 3) != 0)
        throw std::runtime_error("not an uncompressed SWF");
    // Header: 8 bytes, the stage RECT (5-bit width, four fields), rate, count.
    const unsigned nbits = swf[8] >> 3;
    std::size_t pos = 8 + (5 + 4 * nbits + 7) / 8 + 4;
    std::vector<std::vector<std::uint8_t>> out;
    while (pos + 2 <= swf.size()) {
        const unsigned word = swf[pos] | (swf[pos + 1] << 8);
        pos += 2;
        const unsigned code = word >> 6;
        std::size_t len = word & 0x3F;
        if (len == 0x3F) {
            if (pos + 4 > swf.size()) throw std::runtime_error("cut tag header");
            len = le32(swf.data() + pos);
            pos += 4;
        }
        if (pos + len > swf.size()) throw std::runtime_error("cut tag");
        const std::uint8_t* body = swf.data() + pos;
        if (code == 72) {
            out.emplace_back(body, body + len);
        } else if (code == 82) {
            // Flags, a NUL-terminated name, then the ABC.
            std::size_t i = 4;
            while (i < len && body[i] != 0) ++i;
            if (i >= len) throw std::runtime_error("DoAbc2 without a name");
            out.emplace_back(body + i + 1, body + len);
        }
        if (code == 0) break;
        pos += len;
    }
    return out;
}

std::vector<std::vector<std::uint8_t>> movie_abc(const std::string& name) {
    return abc_blocks(read_file(fixture_movie(name)));
}

}  // namespace bytecode_test

// Every allocation of the test program passes here so that the probe sees it.
void* operator new(std::size_t n) {
    bytecode_test::note(n);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
