/*
 * Gathers what a report says about the machine and puts it into a fresh report. new_report calls
 * cpu::describe, which collects the brand bytes for brand_name and the presence flags for
 * feature_text, then adds the system's name, the thread count and the free memory from the
 * platform layer. Outside the x86 family the processor's name and features fall back to fixed
 * text.
 */
#include "desktop/reports/facts.hpp"

#include "desktop/reports/session.hpp"
#include "platform/cpu.hpp"
#include "platform/memory.hpp"
#include "platform/system.hpp"
#include "url/url.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <array>

namespace pennon_reports {

std::atomic<std::uint64_t> PEAK_MEMORY{0};

namespace cpu {

std::string brand_name(std::string_view bytes) {
    std::string s = pennon_url::utf8_lossy(bytes);
    auto trim_front = [&] {
        for (;;) {
            if (s.empty()) return;
            unsigned char c = static_cast<unsigned char>(s.front());
            // The two-byte cases are U+00A0 and U+0085 in UTF-8; each goes as a pair, so no half
            // character stays behind.
            if (c == 0 || c == ' ' || (c >= 0x09 && c <= 0x0D)) s.erase(0, 1);
            else if (s.starts_with("\xC2\xA0") || s.starts_with("\xC2\x85")) s.erase(0, 2);
            else return;
        }
    };
    auto trim_back = [&] {
        for (;;) {
            if (s.empty()) return;
            unsigned char c = static_cast<unsigned char>(s.back());
            if (c == 0 || c == ' ' || (c >= 0x09 && c <= 0x0D)) s.pop_back();
            else if (s.ends_with("\xC2\xA0") || s.ends_with("\xC2\x85")) s.resize(s.size() - 2);
            else return;
        }
    };
    trim_front();
    trim_back();
    return s;
}

// A flag and its name share an index, so describe must fill the flags in the order of this table.
// With just the first and third set, the text starts "sse4.2 -popcnt avx -avx2".
std::string feature_text(const bool present[10]) {
    static constexpr std::array<std::string_view, 10> names = {"sse4.2", "popcnt", "avx",  "avx2",  "fma",
                                                               "bmi1",   "bmi2",   "f16c", "movbe", "avx512f"};
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) out += ' ';
        if (!present[i]) out += '-';
        out += names[i];
    }
    return out;
}

Facts describe() {
    Facts f;
    f.name = "(no name)";
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // This leaf returns the highest extended leaf in EAX. The brand text needs leaves up to
    // 0x80000004; below that the placeholder name stays.
    __cpuid(0x80000000u, a, b, c, d);
    if (a >= 0x80000004u) {
        std::array<char, 48> bytes{};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            __cpuid(0x80000002u + leaf, a, b, c, d);
            unsigned regs[4] = {a, b, c, d};
            // A register holds four characters, lowest byte first: 0x44434241 gives "ABCD". Byte 3
            // of register 2 of leaf 1 lands at 16 + 8 + 3 = 27.
            for (unsigned r = 0; r < 4; ++r)
                for (unsigned k = 0; k < 4; ++k)
                    bytes[leaf * 16 + r * 4 + k] = static_cast<char>((regs[r] >> (8 * k)) & 0xFF);
        }
        f.name = brand_name(std::string_view(bytes.data(), bytes.size()));
    }
    __builtin_cpu_init();
    // Slots 7 and 8 are placeholders until cpuid leaf 1 is read below, which must happen before
    // feature_text.
    bool present[10] = {
        __builtin_cpu_supports("sse4.2") != 0,
        __builtin_cpu_supports("popcnt") != 0,
        __builtin_cpu_supports("avx") != 0,
        __builtin_cpu_supports("avx2") != 0,
        __builtin_cpu_supports("fma") != 0,
        __builtin_cpu_supports("bmi") != 0,
        __builtin_cpu_supports("bmi2") != 0,
        false,
        false,
        __builtin_cpu_supports("avx512f") != 0,
    };
    __cpuid(1, a, b, c, d);
    present[7] = (c & (1u << 29)) != 0;  // f16c
    present[8] = (c & (1u << 22)) != 0;  // movbe
#else
    bool present[10] = {};
#endif
    f.features = feature_text(present);
    f.cores = pennon_platform::physical_core_count();
    return f;
}

}  // namespace cpu

std::optional<std::uint64_t> free_memory_mb() {
    auto bytes = pennon_platform::available_memory();
    if (!bytes) return std::nullopt;
    // Rounds down to whole MiB: 1572864 bytes give 1. An unknown amount stays empty and isn't
    // turned into 0.
    return *bytes >> 20;
}

std::optional<std::uint64_t> total_memory_mb() {
    auto bytes = pennon_platform::physical_memory();
    if (!bytes) return std::nullopt;
    return *bytes >> 20;
}

Report new_report(std::string game, std::string version, std::string commit,
                  std::chrono::system_clock::time_point now) {
    Report r;
    const auto& os = pennon_platform::os_info();
    r.os = Os{os.name, os.version.empty() ? "Unknown" : os.version, "x86_64"};
    auto facts = cpu::describe();
    r.cpu = Cpu{facts.name, facts.cores, pennon_platform::logical_cpu_count(), facts.features};
    r.kind = "manual";
    r.game = std::move(game);
    r.time = iso_time(now);
    r.app = App{std::move(version), std::move(commit), "linux"};
    // Of the memory figures just this one is set here; total and process_peak stay empty.
    r.memory_mb.free_at_report = free_memory_mb();
    r.schema = 1;
    return r;
}

}  // namespace pennon_reports
