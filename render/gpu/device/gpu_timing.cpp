/*
 * Turns GPU timings into figures for the log and for a report. GpuTimes splits a frame into
 * drawing and the wait after it and logs averages. GpuPasses takes the scope tree of one frame at
 * a time, flattens it to paths and keeps a series of samples per path until take hands them over;
 * series are padded with zeros so that a position means the same frame in all of them.
 */
#include "render/gpu/device/gpu_timing.hpp"

#include "base/log.hpp"
#include "base/switches.hpp"
#include "render/gpu/device/descriptors.hpp"

#include <algorithm>
#include <cstdlib>

namespace pennon_render_gpu {

namespace {
constexpr const char* kGpuTimingTarget = "pennon_render_gpu::timing";

double seconds(pennon_platform::Duration d) { return std::chrono::duration<double>(d).count(); }

struct Entry {
    double ms = 0;
    std::uint64_t count = 0;
};

// Scopes with the same path add up: two "blur" scopes of 1 and 2 ms under one parent become one
// entry of 3 ms with a count of 2. A scope without a time gets no entry, but its children still
// carry its label.
void walk(const std::vector<PassResult>& results, const std::string& parent,
          std::vector<std::pair<std::string, Entry>>& entries) {
    for (const auto& r : results) {
        std::string path = parent + "/" + r.label;
        if (r.time) {
            auto it = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == path; });
            if (it == entries.end()) it = entries.insert(entries.end(), {path, Entry{}});
            it->second.ms += (r.time->second - r.time->first) * 1000.0;
            it->second.count += 1;
        }
        walk(r.nested, path, entries);
    }
}
}  // namespace

void GpuTimes::end(Descriptors& descriptors) {
    if (!start) return;
    const auto t_mid = pennon_platform::now();
    waits::wait_on_gpu(descriptors, std::nullopt);
    end_at(t_mid, pennon_platform::now());
}

void GpuTimes::end_at(pennon_platform::Instant t_mid, pennon_platform::Instant t_end) {
    if (!start) return;
    // Taking the start out makes a second call for the same frame do nothing.
    const auto began = *std::exchange(start, std::nullopt);
    drawing += seconds(t_mid - began);
    waiting += seconds(t_end - t_mid);
    if (waits_ms.size() < kMaxWaits) waits_ms.push_back(static_cast<float>(seconds(t_end - t_mid) * 1000.0));
    if (++frames >= 48) {
        PENNON_INFO(kGpuTimingTarget,
                    "Per frame drawn, over {} frames: {:.3f} ms drawing, then {:.3f} ms on the GPU after it", frames,
                    drawing * 1000.0 / frames, waiting * 1000.0 / frames);
        frames = 0;
        drawing = waiting = 0;
    }
}

bool GpuPasses::on() {
    static const bool set = pennon::read_switch("PENNON_GPU_PASSES") != nullptr;
    return set;
}

void GpuPasses::add(const std::vector<PassResult>& frame) {
    std::vector<std::pair<std::string, Entry>> entries;
    walk(frame, "gpu", entries);
    std::optional<double> first, last;
    for (const auto& r : frame) {
        if (!r.time) continue;
        first = first ? std::min(*first, r.time->first) : r.time->first;
        last = last ? std::max(*last, r.time->second) : r.time->second;
    }
    // The span of the top level, gaps included: scopes at 1.000 to 1.002 s and 1.005 to 1.006 s
    // give 6 ms, not 3.
    entries.push_back({"gpu/all", Entry{first ? (*last - *first) * 1000.0 : 0.0, 1}});
    for (const auto& [path, entry] : entries) {
        auto it = std::find_if(series_.begin(), series_.end(), [&](const auto& s) { return s.path == path; });
        // A path first seen in the fourth frame starts with three zeros.
        if (it == series_.end())
            it = series_.insert(series_.end(), PassSeries{std::vector<float>(frames_, 0.0f), path, 0});
        it->samples.push_back(static_cast<float>(entry.ms));
        it->count += entry.count;
    }
    ++frames_;
    for (auto& s : series_)
        if (s.samples.size() < frames_) s.samples.push_back(0.0f);
}

std::vector<TakenSeries> GpuPasses::take() {
    std::vector<TakenSeries> out;
    for (auto& s : series_) {
        std::string_view path = s.path;
        if (path.starts_with("gpu/")) path.remove_prefix(4);
        out.push_back({std::exchange(s.samples, {}), "gpu", std::string(path), std::exchange(s.count, 0)});
    }
    // The series keep their paths but have no samples now, so the count has to restart with them,
    // or add would pad by the old one.
    frames_ = 0;
    return out;
}

}  // namespace pennon_render_gpu
