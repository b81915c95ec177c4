/*
 * Keeps track of when the GPU was last given work and turns a lost device into a cause that can be
 * logged. Errors and losses are recorded in Cells as they come, through atomics and short locks
 * taken one at a time; Descriptors::loss later reads them once and has make_loss pick the verdict.
 * An earlier memory shortage matters at each stage: it quiets later errors, can explain a loss,
 * and outranks the other causes in the verdict.
 */
#include "render/gpu/device/gpu_loss.hpp"

#include "base/log.hpp"
#include "render/gpu/device/descriptors.hpp"
#include "render/gpu/device/unverified.hpp"

#include <fmt/format.h>
#include <algorithm>

namespace pennon_render_gpu {

namespace {

constexpr const char* kGpuLossTarget = "pennon_render_gpu::descriptors";
constexpr std::string_view kLayer = "pennon_webgpu";

// One flag for the whole process, never cleared here, so it outlives the device whose loss set it.
std::atomic<bool>& lost_to_memory_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::int64_t system_wall_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

GpuWorkLog::GpuWorkLog(WallClock wall) : wall_(std::move(wall)) {}

// An empty clock function falls back to the system clock; one passed in can make slept() see a
// chosen jump.
std::int64_t GpuWorkLog::wall_ms() const { return wall_ ? wall_() : system_wall_ms(); }

// Milliseconds since creation plus one, because a stored 0 means never: work given at once is
// stamped 1, work after 250 ms 251. The extra one cancels out when two stamps are subtracted.
std::uint64_t GpuWorkLog::now_stamp() const {
    const auto now = pennon_platform::now();
    if (now < created_) return 1;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - created_).count()) +
           1;
}

void GpuWorkLog::gave(int kind) {
    if (kind < 0 || kind >= kWorkKinds) return;
    given_[static_cast<std::size_t>(kind)].store(now_stamp());
    // Clamped at 0 because the cell is unsigned and a time before the epoch would wrap to a huge
    // number.
    given_wall_[static_cast<std::size_t>(kind)].store(static_cast<std::uint64_t>(std::max<std::int64_t>(wall_ms(), 0)));
}

WorkAges GpuWorkLog::ages() const {
    WorkAges ages;
    const std::uint64_t m = now_stamp();
    for (std::size_t k = 0; k < kWorkKinds; ++k) {
        const std::uint64_t stamp = given_[k].load();
        if (stamp == 0) continue;
        // Another thread may stamp newer work after m was taken; the age is then 0 instead of an
        // unsigned wrap.
        ages.ages[k] = std::chrono::milliseconds(m > stamp ? m - stamp : 0);
    }
    return ages;
}

// Compares how long ago the latest frame or warm-up was by both clocks; what the wall clock counts
// beyond the platform clock is taken as sleep. Ages of 62000 ms and 2000 ms give 60000 ms. Setting
// the wall clock forward looks the same, and setting it back gives 0.
std::chrono::milliseconds GpuWorkLog::slept() const {
    const std::uint64_t frame = given_[0].load(), warm_up = given_[1].load();
    if (frame == 0 && warm_up == 0) return std::chrono::milliseconds(0);
    // The later stamp wins, a tie goes to the warm-up, and a kind never given is passed over.
    const std::size_t kind = warm_up == 0 ? 0 : (frame == 0 || warm_up >= frame ? 1 : 0);
    const std::uint64_t stamp = given_[kind].load();
    const std::uint64_t m = now_stamp();
    const std::int64_t mono_age = static_cast<std::int64_t>(m > stamp ? m - stamp : 0);
    const std::int64_t wall_age =
        std::max<std::int64_t>(wall_ms() - static_cast<std::int64_t>(given_wall_[kind].load()), 0);
    return std::chrono::milliseconds(std::max<std::int64_t>(wall_age - mono_age, 0));
}

std::string WorkAges::describe() const {
    // Has to list as many indices as kWorkKinds: with a larger count the rest would be filled with
    // 0 and the first kind printed again.
    std::array<std::size_t, kWorkKinds> order{0, 1, 2, 3};
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Kinds with an age come first, youngest leading. Two without one compare equal, which the
        // sort requires, and keep their index order.
        if (!ages[a] || !ages[b]) return ages[a].has_value() && !ages[b].has_value();
        return *ages[a] < *ages[b];
    });
    std::string out;
    for (std::size_t k : order) {
        if (!out.empty()) out += ", ";
        if (ages[k]) {
            // 12345 ms becomes 12 + 0.345 and prints as "12.3 s ago".
            const float seconds = static_cast<float>(ages[k]->count() / 1000) +
                                  static_cast<float>(ages[k]->count() % 1000 * 1'000'000) / 1e9f;
            out += fmt::format("{} {:.1f} s ago", kWorkLabels[k], seconds);
        } else {
            out += fmt::format("{} never", kWorkLabels[k]);
        }
    }
    return out;
}

namespace gpu_loss {

std::optional<pennon_platform::Instant> Cells::ran_out_at() const {
    std::lock_guard guard(ran_out_lock);
    return ran_out;
}

void Cells::note_ran_out() {
    std::lock_guard guard(ran_out_lock);
    ran_out = pennon_platform::now();
}

bool lost_to_memory_anywhere() { return lost_to_memory_flag().load(); }

void device_lost(Cells& cells, std::string_view message) {
    {
        std::lock_guard guard(cells.note_lock);
        // Only the first loss is noted, with ages taken now, so a late call to loss() does not
        // make the last work look older.
        if (!cells.lost_note)
            cells.lost_note = LostNote{std::string(message), cells.work_log->slept(), cells.work_log->ages()};
    }
    bool to_memory = message == "Out of memory";
    if (!to_memory) {
        // A loss under another message still counts as memory when a shortage was noted up to ten
        // seconds before: 4 s ago does, 11 s ago does not.
        if (auto at = cells.ran_out_at()) {
            const auto now = pennon_platform::now();
            to_memory = *at >= now || now - *at <= std::chrono::seconds(10);
        }
    }
    if (to_memory) {
        cells.lost_to_memory.store(true);
        lost_to_memory_flag().store(true);
    }
    // The wording follows the message alone, so a loss put down to memory by the ten-second rule
    // still reads as a reset or a driver failure here.
    std::string_view cause = message == "Device is lost"
                                 ? "the driver reset it or the system took it away, as when it hangs, sleeps or updates"
                             : message == "Out of memory" ? "it ran out of memory while drawing"
                                                          : "its driver failed";
    std::string line =
        fmt::format("The GPU stopped working: {}{} ({}: {})", cause,
                    cells.ran_out_earlier.load() ? ", after running out of memory earlier" : "", kLayer, message);
    PENNON_ERROR(kGpuLossTarget, "{}", line);
    {
        std::lock_guard guard(cells.text_lock);
        cells.lost_text = std::move(line);
    }
    // Stored last, so a thread that sees the flag set finds the note, the memory verdict and the
    // text in place.
    if (cells.lost) cells.lost->store(true);
}

void uncaptured_error(Cells& cells, pennon_webgpu::Api backend, const pennon_webgpu::GpuError& error) {
    {
        std::lock_guard guard(cells.text_lock);
        // Once the loss has its text, later errors are dropped, as they would only repeat its
        // effects.
        if (cells.lost_text) return;
    }
    if (error.kind == pennon_webgpu::ErrorKind::OutOfMemory) {
        cells.out_of_memory.store(true);
        cells.out_of_memory_seen.store(true);
        cells.note_ran_out();
        // The exchange returns false just once, so the first shortage is a warning and repeats go
        // to the debug log.
        if (!cells.ran_out_earlier.exchange(true))
            PENNON_WARN(kGpuLossTarget, "The GPU ran out of memory: {}", error.message);
        else PENNON_DEBUG(kGpuLossTarget, "The GPU ran out of memory: {}", error.message);
        return;
    }
    // After a shortage or a refused texture, further errors are likely to follow from it and are
    // kept out of the unexpected ones, except on the browser's backend.
    if ((cells.ran_out_earlier.load() || cells.texture_refusals.load() != 0) &&
        backend != pennon_webgpu::Api::BrowserWebGpu)
        PENNON_DEBUG(kGpuLossTarget, "GPU error after running out of memory: {}", error.message);
    else descriptors::unexpected_error(error.message);
}

Loss make_loss(const Cells& cells, const pennon_webgpu::AdapterInfo& info, const LostNote& note) {
    Loss loss;
    loss.ages = note.ages;
    const std::string_view backend = api_log_name(info.backend);
    const bool hang_text = note.message == "Device is lost";
    // Checked first, so a loss for want of memory is not reported as a hang even when the message
    // reads like one.
    if (cells.lost && cells.lost->load() && cells.lost_to_memory.load()) {
        loss.reason = fmt::format("lost for want of memory ({}: {})", kLayer, note.message);
        loss.cause = 1;
    } else if (hang_text && (info.backend == Api::Vulkan || info.backend == Api::Dx12)) {
        std::string base = info.backend == Api::Vulkan ? "hung or reset (Vulkan: VK_ERROR_DEVICE_LOST)"
                                                       : "hung or reset (Dx12: DXGI_ERROR_DEVICE_REMOVED or _RESET)";
        // Strictly more than five seconds: 5000 ms is a plain hang, while 5001 ms counts as a
        // sleep and prints as "5 s", since the cast cuts off the fraction.
        if (note.slept > std::chrono::seconds(5)) {
            loss.reason = fmt::format("lost across a sleep ({} s): {}",
                                      std::chrono::duration_cast<std::chrono::seconds>(note.slept).count(), base);
            loss.across_sleep = true;
            loss.cause = 2;
        } else {
            loss.reason = std::move(base);
            loss.cause = 0;
        }
    } else if (hang_text) {
        // Neither this branch nor the last sets a cause, so it keeps the default of Loss.
        loss.reason = fmt::format("lost ({}, {}: {}), not told to be a hang", backend, kLayer, note.message);
    } else {
        loss.reason = fmt::format("its driver failed ({}, {}: {})", backend, kLayer, note.message);
    }
    return loss;
}

std::string describe_gpu(const pennon_webgpu::AdapterInfo& info) {
    return fmt::format("{} {:04x}:{:04x}, driver {} {}", info.name, info.vendor, info.device, info.driver,
                       info.driver_info);
}

// A changed driver makes it a different GPU. The bus id tells identical cards apart, but only when
// both sides know it.
bool same_gpu(const pennon_webgpu::AdapterInfo& a, const pennon_webgpu::AdapterInfo& b) {
    if (a.name != b.name || a.vendor != b.vendor || a.device != b.device || a.device_type != b.device_type ||
        a.backend != b.backend || a.driver != b.driver || a.driver_info != b.driver_info)
        return false;
    return a.pci_bus_id.empty() || b.pci_bus_id.empty() || a.pci_bus_id == b.pci_bus_id;
}

}  // namespace gpu_loss
}  // namespace pennon_render_gpu

namespace pennon_render_gpu {

// The verdict is made and logged on the first call and then stays, so a call ahead of device_lost
// would fix it without that loss's message.
const gpu_loss::Loss& Descriptors::loss() {
    std::call_once(loss_once_, [&] {
        LostNote note;
        {
            std::lock_guard guard(loss_cells->note_lock);
            // Copied under the lock, so make_loss and the logging run without holding it. With no
            // note, the empty message rules out the hang branches.
            if (loss_cells->lost_note) note = *loss_cells->lost_note;
            else note = LostNote{"", loss_cells->work_log->slept(), loss_cells->work_log->ages()};
        }
        loss_ = gpu_loss::make_loss(*loss_cells, info, note);
        PENNON_WARN(kGpuLossTarget, "GPU lost ({}, {} {:04x}:{:04x}, driver {} {}): {}; last GPU work: {}",
                    api_log_name(backend), info.name, info.vendor, info.device, info.driver, info.driver_info,
                    loss_.reason, loss_.ages.describe());
    });
    return loss_;
}

}  // namespace pennon_render_gpu
