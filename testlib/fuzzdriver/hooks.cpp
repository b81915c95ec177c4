// The instrumentation's callbacks. The code under test is built with
// -fsanitize-coverage=trace-pc,trace-cmp; this file is not, so the driver's own
// blocks never reach the map.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz.hpp"

namespace pennon_fuzz {

std::uint8_t g_edges[kMapSize];
bool g_recording = false;
CmpPair g_cmps[kCmpSlots];
Word g_words[kWordSlots];

}  // namespace pennon_fuzz

using namespace pennon_fuzz;

// The linker's mark of where the executable starts.
extern "C" char __executable_start;

namespace {

thread_local std::uintptr_t g_prev_pc;
unsigned g_switch_turn;

// Places are counted from the program's start, not as addresses: the
// instrumented code is linked into the executable, and with addresses that
// move from run to run the map's collisions, and so the inputs kept, would
// differ between two runs of one seed.
inline std::uintptr_t caller(void* pc) {
    return reinterpret_cast<std::uintptr_t>(pc) - reinterpret_cast<std::uintptr_t>(&__executable_start);
}

inline void record(std::uintptr_t pc, std::uint64_t a, std::uint64_t b, std::uint8_t width) {
    if (!g_recording || a == b) return;
    // One slot per place and operand it is compared with: a loop comparing many
    // values with one constant must not fill the table with copies of it.
    std::size_t slot = ((pc ^ b) * 0x9E3779B97F4A7C15ull >> 40) % kCmpSlots;
    g_cmps[slot] = {a, b, width};
}

void record_word(std::uintptr_t pc, unsigned side, const void* s, std::size_t n) {
    if (!g_recording || n < 2) return;
    if (n > kMaxWord) n = kMaxWord;
    Word& w = g_words[((pc * 2 + side) * 0x9E3779B97F4A7C15ull >> 40) % kWordSlots];
    w.len = static_cast<std::uint8_t>(n);
    std::memcpy(w.bytes, s, n);
}

}  // namespace

extern "C" {

void __sanitizer_cov_trace_pc() {
    auto pc = caller(__builtin_return_address(0));
    std::size_t edge = ((pc >> 4) ^ (pc << 8) ^ g_prev_pc) & (kMapSize - 1);
    g_prev_pc = pc >> 1;
    std::uint8_t& n = g_edges[edge];
    n = static_cast<std::uint8_t>(n + (n != 255));
}

// Byte-wide comparisons are left to plain byte mutation.
void __sanitizer_cov_trace_cmp1(std::uint8_t, std::uint8_t) {}
void __sanitizer_cov_trace_const_cmp1(std::uint8_t, std::uint8_t) {}
void __sanitizer_cov_trace_cmp2(std::uint16_t a, std::uint16_t b) {
    record(caller(__builtin_return_address(0)), a, b, 2);
}
void __sanitizer_cov_trace_const_cmp2(std::uint16_t a, std::uint16_t b) {
    record(caller(__builtin_return_address(0)), b, a, 2);
}
void __sanitizer_cov_trace_cmp4(std::uint32_t a, std::uint32_t b) {
    record(caller(__builtin_return_address(0)), a, b, 4);
}
void __sanitizer_cov_trace_const_cmp4(std::uint32_t a, std::uint32_t b) {
    record(caller(__builtin_return_address(0)), b, a, 4);
}
void __sanitizer_cov_trace_cmp8(std::uint64_t a, std::uint64_t b) {
    record(caller(__builtin_return_address(0)), a, b, 8);
}
void __sanitizer_cov_trace_const_cmp8(std::uint64_t a, std::uint64_t b) {
    record(caller(__builtin_return_address(0)), b, a, 8);
}
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}

// cases[0] is the number of case values, cases[1] their width in bits. One
// case is kept per call, in turn, so every case of a busy switch gets its go.
void __sanitizer_cov_trace_switch(std::uint64_t value, std::uint64_t* cases) {
    if (!g_recording || cases[0] == 0) return;
    std::uint64_t c = cases[2 + (g_switch_turn++ % cases[0])];
    std::uint8_t width = static_cast<std::uint8_t>(cases[1] / 8);
    if (width >= 2) record(caller(__builtin_return_address(0)) ^ c, value, c, width);
}

// Called by the sanitizers' interceptors of the C string functions.
void __sanitizer_weak_hook_memcmp(void* pc, const void* s1, const void* s2, std::size_t n, int result) {
    if (result != 0) record_word(caller(pc), 0, s2, n), record_word(caller(pc), 1, s1, n);
}
void __sanitizer_weak_hook_strncmp(void* pc, const char* s1, const char* s2, std::size_t n, int result) {
    if (result != 0) record_word(caller(pc), 0, s2, strnlen(s2, n)), record_word(caller(pc), 1, s1, strnlen(s1, n));
}
void __sanitizer_weak_hook_strcmp(void* pc, const char* s1, const char* s2, int result) {
    if (result != 0) record_word(caller(pc), 0, s2, std::strlen(s2)), record_word(caller(pc), 1, s1, std::strlen(s1));
}

}  // extern "C"
