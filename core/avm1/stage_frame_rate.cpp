// "frameRate" of the Stage object, offered to movies from the maker's game
// hosts once the object's own properties have missed.
#include <cmath>

#include "core/avm1/display_access.hpp"
#include "core/avm1/object_data.hpp"
#include "core/fetch/orvex_hosts.hpp"
#include "core/player/update_context.hpp"
#include "core/services/qe_stick.hpp"

namespace pennon_core::avm1 {

namespace {

// The length test comes first and keeps kName[i] in bounds. Without case sensitivity only A to Z
// are folded, so "FRAMERATE" matches.
bool names_frame_rate(WStr name, bool case_sensitive) {
    static constexpr char kName[] = "frameRate";
    if (name.len() != sizeof(kName) - 1) return false;
    for (uint32_t i = 0; i < name.len(); ++i) {
        uint16_t c = name.at(i), k = static_cast<uint8_t>(kName[i]);
        if (!case_sensitive) {
            if (c >= 'A' && c <= 'Z') c = static_cast<uint16_t>(c + 32);
            if (k >= 'A' && k <= 'Z') k = static_cast<uint16_t>(k + 32);
        }
        if (c != k) return false;
    }
    return true;
}

// The movie whose URL decides is that of the base clip; with no base clip nothing is offered.
bool offers_frame_rate(const Activation& a, Object obj, WStr name) {
    if (obj.native().kind != NativeObject::Kind::Stage || !names_frame_rate(name, a.is_case_sensitive())) return false;
    const auto b = base_clip(a);
    return b && orvex_hosts::is_on(b->base().movie->url, orvex_hosts::game_hosts());
}

}  // namespace

std::optional<Value> stage_frame_rate(Activation& a, Object obj, WStr name) {
    auto* ctx = update_of(a);
    if (!ctx || !offers_frame_rate(a, obj, name)) return std::nullopt;
    double r = ctx->frame_rate;
    // A negative rate wraps into 0 up to 256: -1 gives floor(-1/256) = -1, so -1 + 256 = 255.
    if (r < 0) r -= 256.0 * std::floor(r / 256.0);
    // The comparison also catches -0.0, which scripts could tell apart by dividing.
    return Value::number(r == 0 ? 0.0 : r);
}

std::optional<Result<void>> set_stage_frame_rate(Activation& a, Object obj, WStr name, Value value) {
    auto* ctx = update_of(a);
    if (!ctx || !offers_frame_rate(a, obj, name)) return std::nullopt;
    // Coercion precedes the checks below, so a script's conversion runs, and its error propagates,
    // even when the store is then ignored.
    const auto n = PENNON_TRY(value.coerce_to_f64(a));
    // An engaged, empty result marks the store as handled though the rate stays as it was; nullopt
    // would mean the name is not offered.
    if (!std::isfinite(n) || ctx->forced_frame_rate) return Result<void>{};
    const double old = ctx->frame_rate;
    // With NaN already excluded, 5000 becomes 1000 and 0 or -3 becomes 0.01.
    ctx->frame_rate = n > 1000.0 ? 1000.0 : n <= 0.0 ? 0.01 : n;
    // Rates are noted in hundredths, the old one first: 24 to 30 gives 2400 and 3000.
    if (ctx->qe)
        ctx->qe->note(qe_stick::Kind::FrameRate, static_cast<int32_t>(std::lround(old * 100)),
                      static_cast<int32_t>(std::lround(ctx->frame_rate * 100)));
    return Result<void>{};
}

}  // namespace pennon_core::avm1
