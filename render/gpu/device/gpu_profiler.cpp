/*
 * Times labelled scopes of GPU work with timestamp queries and hands the results back as trees
 * some frames later. A frame runs begin_frame, the scope calls, resolve, the submission, then
 * end_frame; process_finished later picks up what has been mapped. Slots go from Free through
 * Recording and Resolved to Pending and back, and current_ names the one being recorded. With no
 * slot current, the scope calls do nothing, so an untimed frame needs no checks in the caller.
 */
#include "render/gpu/device/gpu_profiler.hpp"

#include <algorithm>
#include <cstring>

namespace pennon_render_gpu {

namespace wgpu = pennon_webgpu;

GpuProfiler::GpuProfiler(const wgpu::Device& device, bool timed) : device_(device) {
    const wgpu::Features f = device ? device.features() : 0;
    timed_ = timed && (f & wgpu::FeatureTimestampQuery);
    in_encoders_ = (f & wgpu::FeatureTimestampInEncoders) != 0;
    in_passes_ = (f & wgpu::FeatureTimestampInPasses) != 0;
}

GpuProfiler::Slot* GpuProfiler::recording() {
    if (!current_) return nullptr;
    return &slots_[*current_];
}

void GpuProfiler::begin_frame() {
    if (!timed_) return;
    if (Slot* s = recording(); s && s->state == State::Recording) {
        // A frame that was never ended starts over.
        s->scopes.clear();
        s->used = 0;
        open_.reset();
        return;
    }
    current_.reset();
    open_.reset();
    for (std::size_t i = 0; i < kFrames; ++i) {
        Slot& s = slots_[i];
        if (s.state != State::Free) continue;
        // Made on a slot's first use and kept for later frames: 4096 queries of 8 bytes, so 32768
        // bytes per buffer. Queries resolve into one buffer and are copied to the other, which is
        // the one the CPU can map.
        if (!s.queries) {
            s.queries = device_.create_query_set({"profiler", kQueries});
            s.resolved = device_.create_buffer(
                {"profiler resolve", kQueries * 8, wgpu::BufferQueryResolve | wgpu::BufferCopySrc, false});
            s.readback = device_.create_buffer(
                {"profiler readback", kQueries * 8, wgpu::BufferMapRead | wgpu::BufferCopyDst, false});
        }
        s.scopes.clear();
        s.used = 0;
        s.state = State::Recording;
        s.frame = frames_++;
        // A new flag per frame, so a late callback of an earlier frame holds the old one and can't
        // mark this frame as read.
        s.mapped = std::make_shared<std::atomic<int>>(0);
        current_ = i;
        return;
    }
}

// Hands out the next query index, or none once only `reserve` are left. For draw scopes, a begin
// asks with 17 and gets 4078 at the latest, its end asks with 16 and still gets 4079, and 4080 to
// 4095 stay for the scopes around them.
std::optional<std::uint32_t> GpuProfiler::take_query(std::uint32_t reserve) {
    Slot* s = recording();
    if (!s || s->state != State::Recording || s->used + reserve >= kQueries) return std::nullopt;
    return s->used++;
}

// Needs a recording slot, which the callers check. The parent is whatever scope was innermost, so
// scopes have to close in the reverse of their opening order. Handles are indexes because the
// vector may move its elements as it grows.
std::size_t GpuProfiler::open_scope(std::string label, std::optional<std::uint32_t> begin) {
    Slot& s = *recording();
    s.scopes.push_back(Scope{std::move(label), begin, std::nullopt, open_, true});
    open_ = s.scopes.size() - 1;
    return *open_;
}

std::optional<std::size_t> GpuProfiler::begin_scope(wgpu::CommandEncoder& encoder, std::string label) {
    Slot* s = recording();
    if (!s || s->state != State::Recording) return std::nullopt;
    std::optional<std::uint32_t> begin;
    if (in_encoders_) begin = take_query();
    if (begin) encoder.write_timestamp(s->queries, *begin);
    return open_scope(std::move(label), begin);
}

void GpuProfiler::end_scope(wgpu::CommandEncoder& encoder, std::optional<std::size_t> scope) {
    Slot* s = recording();
    if (!scope || !s || *scope >= s->scopes.size()) return;
    Scope& sc = s->scopes[*scope];
    if (sc.begin)
        if (auto end = take_query()) {
            encoder.write_timestamp(s->queries, *end);
            sc.end = end;
        }
    sc.open = false;
    open_ = sc.parent;
}

std::optional<wgpu::RenderPassTimestampWrites> GpuProfiler::pass_scope(std::string label) {
    Slot* s = recording();
    if (!s || s->state != State::Recording) return std::nullopt;
    // The pass descriptor needs both indexes up front, so they are taken as a pair, at the latest
    // 4094 and 4095. When they don't fit, an untimed scope is opened all the same, because
    // end_pass_scope closes the innermost one without a handle.
    if (s->used + 2 > kQueries) {
        open_scope(std::move(label), std::nullopt);
        return std::nullopt;
    }
    const std::uint32_t begin = s->used, end = s->used + 1;
    s->used += 2;
    const std::size_t at = open_scope(std::move(label), begin);
    s->scopes[at].end = end;
    return wgpu::RenderPassTimestampWrites{s->queries, begin, end};
}

void GpuProfiler::end_pass_scope() {
    Slot* s = recording();
    if (!s || !open_) return;
    s->scopes[*open_].open = false;
    open_ = s->scopes[*open_].parent;
}

std::optional<std::size_t> GpuProfiler::begin_draw_scope(wgpu::RenderPass& pass, const char* label) {
    Slot* s = recording();
    if (!s || s->state != State::Recording || !in_passes_) return std::nullopt;
    // Room for its own end too.
    auto begin = take_query(kReserve + 1);
    if (begin) pass.write_timestamp(s->queries, *begin);
    return open_scope(label, begin);
}

void GpuProfiler::end_draw_scope(wgpu::RenderPass& pass, std::optional<std::size_t> scope) {
    Slot* s = recording();
    if (!scope || !s || *scope >= s->scopes.size()) return;
    Scope& sc = s->scopes[*scope];
    if (sc.begin)
        if (auto end = take_query(kReserve)) {
            pass.write_timestamp(s->queries, *end);
            sc.end = end;
        }
    sc.open = false;
    open_ = sc.parent;
}

void GpuProfiler::resolve(wgpu::CommandEncoder& encoder) {
    Slot* s = recording();
    if (!s || s->state != State::Recording) return;
    s->state = State::Resolved;
    // Nothing to read back, so the flag says read at once and the frame still comes out in its
    // turn, with labels but no times.
    if (s->used == 0) {
        s->mapped->store(1);
        return;
    }
    encoder.resolve_query_set(s->queries, 0, s->used, s->resolved, 0);
    encoder.copy_buffer_to_buffer(s->resolved, 0, s->readback, 0, std::uint64_t{s->used} * 8);
    // A command buffer the queue refuses drops its actions uncalled: the
    // frame then counts as failed, so later frames are not held behind it.
    struct Answer {
        std::shared_ptr<std::atomic<int>> mapped;
        ~Answer() {
            int waiting = 0;
            // Changes only a flag still at 0, so an answer the callback has stored stays. Copies
            // of the callback share one Answer, and this runs when the last of them goes.
            mapped->compare_exchange_strong(waiting, -1);
        }
    };
    auto answer = std::make_shared<Answer>(s->mapped);
    encoder.map_buffer_on_submit(s->readback, wgpu::MapMode::Read, [answer](wgpu::MapResult r) {
        answer->mapped->store(r == wgpu::MapResult::Success ? 1 : -1);
    });
}

void GpuProfiler::end_frame() {
    Slot* s = recording();
    if (!s) return;
    // A frame whose queries never reached a submission has nothing to read.
    s->state = s->state == State::Resolved ? State::Pending : State::Free;
    current_.reset();
    open_.reset();
}

std::size_t GpuProfiler::pending() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == State::Pending; }));
}

std::vector<std::vector<PassResult>> GpuProfiler::process_finished(float period) {
    std::vector<std::vector<PassResult>> out;
    for (;;) {
        Slot* next = nullptr;
        for (auto& s : slots_)
            if (s.state == State::Pending && (!next || s.frame < next->frame)) next = &s;
        if (!next) break;
        const int mapped = next->mapped->load();
        if (mapped == 0) break;  // frames come out in order
        std::vector<std::uint64_t> ticks(next->used, 0);
        if (mapped == 1 && next->used > 0) {
            auto bytes = wgpu::buffer_mapped_range(next->readback, 0, std::uint64_t{next->used} * 8);
            if (bytes.size() == ticks.size() * 8) std::memcpy(ticks.data(), bytes.data(), bytes.size());
            wgpu::buffer_unmap(next->readback);
        }
        // A failed frame (-1) adds no entry to the result, but its slot is freed below all the
        // same.
        if (mapped == 1) {
            const double seconds_per_tick = static_cast<double>(period) / 1e9;
            // Scopes into their tree, children in the order opened.
            std::vector<PassResult> nodes(next->scopes.size());
            for (std::size_t i = 0; i < next->scopes.size(); ++i) {
                const Scope& sc = next->scopes[i];
                nodes[i].label = sc.label;
                // Ticks start out as 0, so a begin that wasn't read leaves the scope untimed, as
                // does an end before its begin. With a period of 1, ticks 2000000 to 5000000
                // become 0.002 to 0.005 seconds.
                if (sc.begin && sc.end && ticks[*sc.begin] != 0 && ticks[*sc.end] >= ticks[*sc.begin])
                    nodes[i].time = std::pair{static_cast<double>(ticks[*sc.begin]) * seconds_per_tick,
                                              static_cast<double>(ticks[*sc.end]) * seconds_per_tick};
            }
            std::vector<PassResult> roots;
            // Backwards, because a parent has a lower index than its children: when a node is
            // moved into its parent, its own children are already in it. Inserting at the front
            // restores the opening order.
            for (std::size_t i = next->scopes.size(); i-- > 0;) {
                const auto parent = next->scopes[i].parent;
                auto& into = parent ? nodes[*parent].nested : roots;
                into.insert(into.begin(), std::move(nodes[i]));
            }
            out.push_back(std::move(roots));
        }
        next->state = State::Free;
        next->scopes.clear();
        next->used = 0;
    }
    return out;
}

}  // namespace pennon_render_gpu
