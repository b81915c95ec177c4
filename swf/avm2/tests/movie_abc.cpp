/*
 * Loads compiled movies for tests and measures how large a single heap request gets. A movie name
 * becomes a path, the file's bytes are unpacked, and a walk over the tags copies out each ABC
 * body; failures on the way throw std::runtime_error. The measuring part replaces the global
 * operator new of the whole program, which reports sizes to two atomics shared by all probes.
 */
#include "swf/avm2/tests/movie_abc.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>

#include "base/try.hpp"
#include "swf/container.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/text.hpp"

namespace bytecode_test {
namespace {

std::atomic<bool> g_probing{false};
std::atomic<std::size_t> g_largest{0};

// Runs inside operator new, so it must not allocate or it would call itself. A failed exchange
// reloads cur, and the loop ends once the stored maximum is at least n.
void note(std::size_t n) {
    if (!g_probing.load(std::memory_order_relaxed)) return;
    std::size_t cur = g_largest.load(std::memory_order_relaxed);
    while (n > cur && !g_largest.compare_exchange_weak(cur, n)) {}
}

}  // namespace

AllocationProbe::AllocationProbe() {
    // The maximum is cleared before recording starts, so earlier sizes don't count. The state is
    // global: a second probe resets the first, and the end of either stops both.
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

std::string fixture_movie(const std::string& name) { return std::string(SWF_BYTECODE_FIXTURES) + "/" + name + ".swf"; }

std::vector<std::vector<std::uint8_t>> abc_blocks(const std::vector<std::uint8_t>& swf) {
    // The movie container and the tag walker, as the player reads a movie.
    auto buf = swf::read::decompress_swf(swf);
    if (!buf) throw std::runtime_error("not a movie: " + buf.error().to_string());
    swf::read::Reader reader(buf->data, buf->header.header.version);
    std::vector<std::vector<std::uint8_t>> out;
    auto walked = swf::tag_utils::decode_tags(
        reader, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) -> swf::tag_utils::HandlerResult {
            if (code == swf::TagCode::End) return swf::tag_utils::ControlFlow::Exit;
            if (code == swf::TagCode::DoAbc) {
                // A DoAbc body is ABC data from start to end, while DoAbc2 has fields before the
                // data and needs its own parser.
                auto bytes = body.read_to_end();
                out.emplace_back(bytes.begin(), bytes.end());
            } else if (code == swf::TagCode::DoAbc2) {
                auto tag = body.read_do_abc_2();
                PENNON_TRY_VOID(tag);
                out.emplace_back(tag->data.begin(), tag->data.end());
            }
            return swf::tag_utils::ControlFlow::Continue;
        });
    if (!walked || !*walked) throw std::runtime_error("the movie's tags end early");
    return out;
}

std::vector<std::vector<std::uint8_t>> movie_abc(const std::string& name) {
    return abc_blocks(read_file(fixture_movie(name)));
}

}  // namespace bytecode_test

// Every allocation of the test program passes here so that the probe sees it.
void* operator new(std::size_t n) {
    bytecode_test::note(n);
    // malloc(0) may return null, which would look like a failure, so at least one byte is
    // requested.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
