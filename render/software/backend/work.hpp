#pragma once
// Drawing batches: a list of drawing tasks with one result slot each, which the
// owner offers to the band pool, works through itself and waits for. Every task
// runs on exactly one thread; claims are lock-free.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "render/backend.hpp"
#include "render/command_list.hpp"
#include "render/software/backend/engine.hpp"

namespace strata_cpu {
class Rows;
}

namespace pennon_render_software::engine {

// A drawn box in target pixels, right and bottom exclusive.
struct Box {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const Box&) const = default;
};

// Warning texts already logged (static strings).
using Warned = std::set<std::string_view>;

// Premultiplied RGBA8, rows of width * 4 bytes.
struct DrawnSurface {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Passed to the recording; `row` is also the stage row the batch counts under
// (0 frame drawing, 1 cache drawing).
struct Settings {
    std::uint32_t background = 0;
    std::uint8_t quality = 0;
    std::uint8_t row = 0;
};

namespace task {
// Recorded and rasterized into a surface of its own.
struct Part {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    pennon_render::CommandList commands;
    std::optional<Picks> picks{};  // drawn by reference by the thread that draws the part
};
// A small cache drawn beside bigger ones.
struct Beside {
    pennon_render::BitmapCacheEntry entry;
};
// A cache entry spread over the band threads.
struct Spread {
    pennon_render::BitmapCacheEntry entry;
};
// 4-row groups [first, last) of a shared recording, into a surface.
struct Band {
    std::shared_ptr<const strata_cpu::Rows> rows;
    std::size_t first = 0, last = 0;
};
// Recorded and rasterized straight into the caller's buffer, which must stay
// alive and untouched until the batch is drained. The part's rows are
// `stride` bytes apart (0: width * 4), so it can be a window of a larger
// picture; `buffer` points at its first pixel, `length` bytes from there on.
struct PartInto {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    std::optional<Box> clear;  // old drawing that must end clear outside the new
    pennon_render::CommandList commands;
    std::size_t stride = 0;
    std::optional<Picks> picks{};  // drawn by reference by the thread that draws the part
};
}  // namespace task

using Task = std::variant<task::Part, task::Beside, task::Spread, task::Band, task::PartInto>;

// A thread's drawing context (the strip rasterizer front of that thread).
class Drawer {
public:
    virtual ~Drawer() = default;

    // Records `commands` for the rectangle (x, y, width, height) and rasterizes
    // them into `target` (height rows of width * 4 bytes, `stride` bytes apart,
    // 0 meaning width * 4), clearing `clear` outside the new drawing first. Returns false when rasterizing failed;
    // `box` receives the drawn box, none when nothing visible was drawn.
    virtual bool draw(const Settings& settings, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                      std::uint32_t height, pennon_render::CommandList commands, std::span<std::uint8_t> target,
                      std::size_t stride, const std::optional<Box>& clear, Warned& warned, std::optional<Box>& box) = 0;

    // As draw, with `picks` of a shared list drawn after `commands`. Drawers
    // that can draw the picks by reference do so; others get them copied.
    virtual bool draw_picked(const Settings& settings, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                             std::uint32_t height, pennon_render::CommandList commands, const Picks& picks,
                             std::span<std::uint8_t> target, std::size_t stride, const std::optional<Box>& clear,
                             Warned& warned, std::optional<Box>& box) {
        return draw(settings, x, y, width, height, take_commands(std::move(commands), picks), target, stride, clear,
                    warned, box);
    }

    // Draws one small cache entry whole into its bitmap; the names of the
    // filters it didn't apply, or none when it failed.
    virtual std::optional<std::vector<std::string>> draw_small_entry(pennon_render::BitmapCacheEntry entry,
                                                                     Warned& warned, const Settings& settings) = 0;
};

// Band threads make their drawing context with this, once per thread, when they
// first take a batch. Until one is set band threads leave batches to their owners.
void set_band_drawer_maker(std::function<std::unique_ptr<Drawer>()> maker);

// Outcome tags of a PartInto slot.
inline constexpr std::uint32_t DRAWN_NOTHING = 0;
inline constexpr std::uint32_t DRAWN_BOX = 1;
inline constexpr std::uint32_t NOT_DRAWN = 2;

class Work {
public:
    Work(std::vector<Task> tasks, Settings settings);
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    std::size_t size() const noexcept { return n_; }
    const Settings& settings() const noexcept { return settings_; }

    // Claims and runs tasks until none is left. With `take_tokens` and the CPU
    // budget on, each task holds a budget token; a thread that finds none free
    // sleeps until one comes back, and gives up once every task is claimed.
    // A task that throws counts as finished; the first exception is kept.
    void run(Drawer* drawer, Warned& warned, bool take_tokens) noexcept;

    void count_finished() noexcept;

    // Blocks until every task has finished, lending this thread's forced budget
    // token meanwhile. Raises nothing.
    void wait() noexcept;

    // Claims every unclaimed task and drops it unrun, then waits.
    void drain() noexcept;

    // The first exception a task threw, if any.
    std::exception_ptr fault();

    // Results; read after the batch has finished.
    std::optional<DrawnSurface> take_surface(std::size_t i);
    std::pair<std::uint32_t, Box> box(std::size_t i);
    std::vector<std::string> take_small();
    std::vector<std::pair<std::size_t, pennon_render::CommandList>> take_undrawn();
    void merge_warned_into(Warned& owner);
    // A band thread's warnings of this batch.
    void add_warned(const Warned& texts);

private:
    void run_task(std::size_t i, Task task, Drawer* drawer, Warned& warned);
    template <class T>
    struct Slot {
        std::mutex lock;
        T value{};
    };
    struct BoxSlot {
        std::uint32_t tag = NOT_DRAWN;
        Box box;
    };

    const std::size_t n_;
    const Settings settings_;
    std::unique_ptr<Slot<std::optional<Task>>[]> tasks_;
    std::unique_ptr<Slot<std::optional<DrawnSurface>>[]> surfaces_;
    std::unique_ptr<Slot<BoxSlot>[]> boxes_;
    std::atomic<std::size_t> next_{0};
    std::mutex finished_lock_;
    std::condition_variable all_done_;
    std::size_t finished_ = 0;
    std::mutex warned_lock_;
    Warned warned_;
    std::mutex small_lock_;
    std::vector<std::string> small_;
    std::mutex undrawn_lock_;
    std::vector<std::pair<std::size_t, pennon_render::CommandList>> undrawn_;
    std::mutex fault_lock_;
    std::exception_ptr fault_;
};

std::shared_ptr<Work> new_work(std::vector<Task> tasks, Settings settings);

// The owner's part: runs tasks without budget tokens, waits for the whole batch,
// moves the band threads' warnings into `warned`, then raises the first
// exception a task threw (on any thread).
void finish_work(Drawer& drawer, Warned& warned, Work& work);

// Drops every unclaimed task unrun and waits for the rest; afterwards no band
// thread touches the batch's tasks or the buffers they point into.
void drain_and_wait(Work& work) noexcept;

// Drains the batch when the owner leaves its scope, also by an exception, so
// that band threads never write into buffers that are gone.
class Drained {
public:
    explicit Drained(Work& work) noexcept : work_(work) {}
    ~Drained() { drain_and_wait(work_); }
    Drained(const Drained&) = delete;
    Drained& operator=(const Drained&) = delete;

private:
    Work& work_;
};

// Counts `bytes` as band scratch in flight for its lifetime.
class InFlight {
public:
    explicit InFlight(std::uint64_t bytes) noexcept;
    ~InFlight();
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

private:
    std::uint64_t bytes_;
};

// A band thread's turn at a batch: its own context and a fresh warning set,
// merged into the batch's afterwards.
void run_on_band_thread(Work& work) noexcept;

}  // namespace pennon_render_software::engine
