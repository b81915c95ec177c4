/*
 * Turns the remembered GPU losses into an ordered list of rungs and picks the one to try next.
 * plan builds the list from the platform, the current API and the APIs that are out; rung then
 * indexes it with step and puts off software rendering while the failure is young. The const
 * methods change no state, so step, loss_times and failing_since have to be kept up to date by
 * whoever holds the struct.
 */
#include "desktop/gui/ladder/replacements.hpp"

#include <algorithm>
#include <chrono>

namespace pennon_gui {

using pennon_webgpu::Api;
using pennon_webgpu::api_bit;
using pennon_webgpu::ApiSet;

namespace {

constexpr auto kLossWindow = std::chrono::seconds(60);
constexpr auto kSoftwareAfter = std::chrono::seconds(10);

// The one API a set names, when exactly one of the four bits is set.
std::optional<Api> ladder_single_api(ApiSet set) {
    // Bits outside the four are ignored. A set with none or several of them, such as Vulkan and Gl
    // together, equals no single bit and gives nullopt.
    const ApiSet four = set & (api_bit(Api::Vulkan) | api_bit(Api::Metal) | api_bit(Api::Dx12) | api_bit(Api::Gl));
    for (Api api : {Api::Vulkan, Api::Metal, Api::Dx12, Api::Gl})
        if (four == api_bit(api)) return api;
    return std::nullopt;
}

bool ladder_contains(const std::vector<Api>& list, Api api) {
    return std::find(list.begin(), list.end(), api) != list.end();
}

ApiSet ladder_software_set(LadderPlatform platform) {
    return platform == LadderPlatform::Windows ? api_bit(Api::Dx12) : api_bit(Api::Vulkan) | api_bit(Api::Gl);
}

bool ladder_nvidia(const std::optional<LostGpu>& gpu) { return gpu && gpu->vendor == kNvidiaVendor; }

}  // namespace

// gl_allowed matters only on Windows. Elsewhere Gl follows Vulkan regardless, and it is the
// caller's exclusions that drop it.
std::vector<Api> ladder_other_apis(LadderPlatform platform, Api api, bool gl_allowed) {
    std::vector<Api> out;
    switch (platform) {
        case LadderPlatform::Windows:
            if (api == Api::Vulkan) out = {Api::Dx12};
            else if (api == Api::Dx12) out = {Api::Vulkan};
            else out = {Api::Vulkan, Api::Dx12};
            if (gl_allowed && api != Api::Gl) out.push_back(Api::Gl);
            break;
        case LadderPlatform::Mac:
            if (api == Api::Dx12) out = {Api::Vulkan};
            break;
        case LadderPlatform::Other:
            if (api == Api::Vulkan) out = {Api::Gl};
            else if (api == Api::Dx12) out = {Api::Vulkan};
            break;
    }
    return out;
}

Replacements Replacements::for_this_system(std::vector<Api> held) {
    Replacements r;
    r.held = std::move(held);
    r.platform = LadderPlatform::Other;
    r.gl_left_out = true;
    return r;
}

// Held APIs are not in this list; is_out tests them separately. An API may appear twice, which is
// harmless to membership tests.
std::vector<Api> Replacements::left_out() const {
    std::vector<Api> out;
    out.reserve(left.size() + 2);
    if (refusing) out.push_back(*refusing);
    for (Api api : left) out.push_back(api);
    if (gl_left_out) out.push_back(Api::Gl);
    return out;
}

bool Replacements::is_out(Api api) const { return ladder_contains(left_out(), api) || ladder_contains(held, api); }

std::size_t Replacements::recent(pennon_platform::Instant now) const {
    return static_cast<std::size_t>(
        std::count_if(loss_times.begin(), loss_times.end(), [&](auto at) { return now - at < kLossWindow; }));
}

// OpenGL gets its turn only once Vulkan and Dx12 are both out, with fewer than two losses in the
// last 60 seconds, and never after losing an NVIDIA GPU.
bool Replacements::gl_next(pennon_platform::Instant now) const {
    if (ladder_nvidia(lost_gpu)) return false;
    return is_out(Api::Vulkan) && is_out(Api::Dx12) && recent(now) < 2;
}

std::vector<Rung> Replacements::plan(Api api, pennon_platform::Instant now) const {
    const bool allowed = gl_next(now);
    std::vector<Api> excluded = left_out();
    // ladder_other_apis already withholds a disallowed Gl as an alternative; excluding it here
    // also removes its rungs when Gl is the current API.
    if (platform == LadderPlatform::Windows && !allowed && !ladder_nvidia(lost_gpu) && is_out(Api::Vulkan) &&
        is_out(Api::Dx12))
        excluded.push_back(Api::Gl);
    std::vector<Rung> out;
    if (platform == LadderPlatform::Mac) {
        out = {Rung{RungKind::SameGpu, 0}};
    } else if (software_only) {
        out = {Rung{RungKind::Software, ladder_software_set(platform)}};
    } else {
        // On Windows with Vulkan current and nothing out, this grows to SameGpu, Vulkan twice,
        // Dx12 twice, then Software. If Vulkan is refusing, only Dx12 twice and Software remain.
        out = {Rung{RungKind::SameGpu, 0}, Rung{RungKind::Fresh, api_bit(api)}, Rung{RungKind::Fresh, api_bit(api)}};
        for (Api other : ladder_other_apis(platform, api, allowed)) {
            out.push_back(Rung{RungKind::Fresh, api_bit(other)});
            out.push_back(Rung{RungKind::Fresh, api_bit(other)});
        }
        std::erase_if(out, [&](const Rung& r) {
            // A SameGpu rung carries no API set, so it is judged by the current API.
            if (r.kind == RungKind::SameGpu) return ladder_contains(excluded, api);
            const auto one = ladder_single_api(r.apis);
            return r.kind == RungKind::Fresh && one && ladder_contains(excluded, *one);
        });
        out.push_back(Rung{RungKind::Software, ladder_software_set(platform)});
    }
    // Held APIs lose only their Fresh rungs; SameGpu and Software rungs stay.
    std::erase_if(out, [&](const Rung& r) {
        const auto one = ladder_single_api(r.apis);
        return r.kind == RungKind::Fresh && one && ladder_contains(held, *one);
    });
    // rung subtracts one from the plan's size, so a plan must never be empty.
    if (out.empty()) out = {Rung{RungKind::SameGpu, 0}};
    return out;
}

Rung Replacements::rung(Api api, pennon_platform::Instant now) const {
    const auto steps = plan(api, now);
    // A step past the end stays on the last rung.
    const std::size_t i = std::min(step, steps.size() - 1);
    const bool early = !failing_since || now - *failing_since < kSoftwareAfter;
    // For the first 10 seconds of failing, or with no failure start recorded, a Software rung
    // gives way to the nearest earlier rung of another kind. With the six Windows rungs above,
    // step 5 gives the second Dx12 rung after 4 seconds and Software after 10. A plan holding only
    // Software still returns it.
    if (early && steps[i].kind == RungKind::Software) {
        for (std::size_t k = i; k-- > 0;)
            if (steps[k].kind != RungKind::Software) return steps[k];
    }
    return steps[i];
}

// Tries the original API first, then its alternatives, and returns the first that is neither left
// out nor held.
std::optional<Api> Replacements::retry_api(bool gl_allowed) const {
    if (!retry_origin) return std::nullopt;
    std::vector<Api> order = {*retry_origin};
    for (Api other : ladder_other_apis(platform, *retry_origin, gl_allowed)) order.push_back(other);
    for (Api api : order)
        if (!is_out(api)) return api;
    return std::nullopt;
}

}  // namespace pennon_gui
