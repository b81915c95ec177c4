/*
 * Turns the text of PENNON_GPU_TEXTURE_IDLE into an idle time in nanoseconds, and keeps the first
 * result for the whole process.
 */
#include "render/software/hybrid/memory/texture_idle.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "base/log.hpp"
#include "base/text.hpp"
#include "render/software/hybrid/hybrid_switches.hpp"

namespace pennon_render_software::hybrid::texture_idle {

namespace {

constexpr auto kDefaultIdle = std::chrono::seconds(10);

}  // namespace

Idle parse(std::optional<std::string_view> value) {
    Idle out;
    out.after = kDefaultIdle;
    if (!value) return out;
    const std::string_view text = pennon::trim_ascii_space(*value);
    double number = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no leading "+": the number is read past it.
    const char* begin = text.data();
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, number);
    // The whole trimmed text must be a number: "10s" leaves a rest, so it keeps the default with
    // `said` false, and nothing is logged.
    if (text.empty() || ec != std::errc{} || ptr != end) return out;
    out.said = true;
    out.seconds = number;
    // The negated test also catches NaN, so "0", "-1" and "nan" all switch the idle time off.
    if (!(number > 0)) {
        out.after.reset();
        return out;
    }
    const double ns = std::round(number * 1e9);
    // The bound lies just under the largest 64-bit signed value, so the cast below can't overflow;
    // infinity lands here too. "0.5" passes and becomes 500000000 ns.
    if (!(ns < 9.2e18)) {
        out.after = std::chrono::nanoseconds::max();  // past any idle time that can come
    } else {
        out.after = std::chrono::nanoseconds(static_cast<std::int64_t>(ns));
    }
    return out;
}

std::optional<std::chrono::nanoseconds> idle() {
    // The static's initialiser runs once even when threads race here; later changes to the
    // environment have no effect.
    static const Idle once = [] {
        Idle i = parse(env_text("PENNON_GPU_TEXTURE_IDLE"));
        if (i.said) {
            PENNON_INFO("pennon_render_software::hybrid",
                        "PENNON_GPU_TEXTURE_IDLE: the GPU side's idle textures go after {} s", i.seconds);
        }
        return i;
    }();
    return once.after;
}

}  // namespace pennon_render_software::hybrid::texture_idle
