#pragma once
// Internal to the fuzz driver: the coverage map and comparison tables that the
// instrumentation hooks fill, and the mutator that reads them.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pennon_fuzz {

using Input = std::vector<std::uint8_t>;

// Hashed edges (previous block, block) with their hit counts of the last run.
constexpr std::size_t kMapSize = 1 << 16;
extern std::uint8_t g_edges[kMapSize];

// Whether the comparison hooks record: only while the code under test runs,
// so the driver's own work adds nothing.
extern bool g_recording;

// Operands of recent integer comparisons that differed, by width in bytes.
struct CmpPair {
    std::uint64_t a = 0, b = 0;
    std::uint8_t width = 0;  // 0: empty slot
};
constexpr std::size_t kCmpSlots = 1024;
extern CmpPair g_cmps[kCmpSlots];

// Byte strings recently compared with memcmp/strcmp/strncmp against the input.
constexpr std::size_t kWordSlots = 128;
constexpr std::size_t kMaxWord = 64;
struct Word {
    std::uint8_t len = 0;
    std::uint8_t bytes[kMaxWord];
};
extern Word g_words[kWordSlots];

// Parses a dictionary file: one value per line in double quotes (an optional
// name= before it), with \\, \" and \xNN escapes; # starts a comment. False
// with `error` set on a malformed line.
bool read_dictionary(const std::string& path, std::vector<Input>& out, std::string& error);

class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : rng_(seed) {}

    std::vector<Input> dictionary;
    std::size_t max_len = 1 << 16;

    // Changes `d` by one to six mutations; `other` is a corpus entry to splice.
    void mutate(Input& d, const Input& other);

    std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }
    std::uint64_t next() { return rng_(); }

private:
    void put_value(Input& d, std::uint64_t v, std::size_t width, bool big, std::size_t at);
    bool replace_compared(Input& d);
    void put_bytes(Input& d, const std::uint8_t* bytes, std::size_t n);

    std::mt19937_64 rng_;
};

}  // namespace pennon_fuzz
