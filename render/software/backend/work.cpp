/*
 * Works through a batch of drawing tasks that an owner thread shares with band threads. Both claim
 * task indices from one atomic counter in run, and the claiming thread moves the task out of its
 * slot, draws it and stores the result under the same index or in a shared list. A count of
 * finished tasks, raised for failed and dropped ones too, is what wait blocks on. The owner goes
 * through finish_work, which ends by raising a kept exception; band threads come in through
 * run_on_band_thread with a drawer cached per thread. Results should be read only after the batch
 * has finished.
 */
#include "render/software/backend/work.hpp"

#include <algorithm>
#include <new>

#include "memory/alloc_admission.hpp"
#include "memory/cpu_budget.hpp"
#include "memory/reserve_alloc.hpp"
#include "render/software/backend/scratch.hpp"
#include "render/software/strip/strip_cache.hpp"
#include "strata/cpu/rows.hpp"

namespace pennon_render_software::engine {

namespace budget = pennon_memory::cpu_budget;

namespace {

constexpr std::uint32_t MAX_SIDE = 65535;

// Allocated once and never deleted, like the maker below, so a thread still running during static
// destruction finds both alive.
std::mutex& maker_lock() {
    static auto* m = new std::mutex();
    return *m;
}
std::function<std::unique_ptr<Drawer>()>& maker() {
    static auto* f = new std::function<std::unique_ptr<Drawer>()>();
    return *f;
}
// Counts replacements of the maker, so that band threads drop a drawer made
// by an earlier one.
std::atomic<std::uint64_t> MAKER_GENERATION{0};

// A surface of width * height pixels: kept scratch first, else a zeroed
// allocation. None for an empty size or when memory is missing.
std::optional<scratch::Held<std::uint8_t>> part_surface(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return std::nullopt;
    if (auto kept = scratch::surface(width, height)) return scratch::Held<std::uint8_t>(std::move(*kept));
    // The counter is compared before and after, so a failure counted meanwhile is noted even if
    // the vector was made in the end.
    const auto failures = pennon_memory::alloc_reserve::PROCESS.failures.load();
    std::optional<scratch::Held<std::uint8_t>> made;
    try {
        made.emplace(std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0));
    } catch (const std::bad_alloc&) {}
    if (!made || pennon_memory::alloc_reserve::PROCESS.failures.load() != failures)
        pennon_memory::alloc_admission::note_alloc_failed();
    return made;
}

// One budget token for one task, given back when the task ends.
class TaskToken {
public:
    TaskToken() = default;
    explicit TaskToken(bool held) : held_(held) {}
    // The source is left without the token, so one token is given back once, however often it is
    // moved.
    TaskToken(TaskToken&& o) noexcept : held_(std::exchange(o.held_, false)) {}
    TaskToken& operator=(TaskToken&& o) noexcept {
        if (this != &o) {
            reset();
            held_ = std::exchange(o.held_, false);
        }
        return *this;
    }
    ~TaskToken() { reset(); }
    void reset() noexcept {
        if (held_) budget::give_back(1);
        held_ = false;
    }

private:
    bool held_ = false;
};

}  // namespace

void set_band_drawer_maker(std::function<std::unique_ptr<Drawer>()> make) {
    std::lock_guard guard(maker_lock());
    maker() = std::move(make);
    // Raised while the lock is held, so a thread that reads maker and generation under the same
    // lock gets a matching pair.
    MAKER_GENERATION.fetch_add(1);
}

Work::Work(std::vector<Task> tasks, Settings settings)
    : n_(tasks.size()),
      settings_(settings),
      tasks_(std::make_unique<Slot<std::optional<Task>>[]>(n_)),
      surfaces_(std::make_unique<Slot<std::optional<DrawnSurface>>[]>(n_)),
      boxes_(std::make_unique<Slot<BoxSlot>[]>(n_)) {
    // A slot holds a mutex and can't be moved, so the arrays are built empty at their final size
    // and the tasks moved in afterwards.
    for (std::size_t i = 0; i < n_; ++i) tasks_[i].value.emplace(std::move(tasks[i]));
}

std::shared_ptr<Work> new_work(std::vector<Task> tasks, Settings settings) {
    return std::make_shared<Work>(std::move(tasks), settings);
}

void Work::run(Drawer* drawer, Warned& warned, bool take_tokens) noexcept {
    // Read once per call: a budget switched on later doesn't affect this run, while one switched
    // off ends the waiting below.
    const bool tokens = take_tokens && budget::BUDGET.active.load();
    for (;;) {
        // Lives for one turn of the loop, so the token goes back after the task has been counted,
        // and also when no index was left to claim.
        TaskToken token;
        if (tokens) {
            for (;;) {
                if (budget::try_take_one()) {
                    token = TaskToken(true);
                    break;
                }
                // The owner finishes alone what is left: never block it.
                if (next_.load() >= n_) return;
                if (!budget::BUDGET.active.load()) break;
                // The short limit makes the loop look again at the claims and the budget switch
                // even if no token comes back.
                budget::wait_for_return(std::chrono::milliseconds(1));
            }
        }
        // The counter may run past n_, hence the comparison with >=. With 3 tasks and next_ at 2,
        // two threads get 2 and 3; the second one leaves.
        const std::size_t i = next_.fetch_add(1);
        if (i >= n_) return;
        std::optional<Task> task;
        {
            std::lock_guard guard(tasks_[i].lock);
            task = std::move(tasks_[i].value);
            // Moving from an optional leaves it engaged, so the slot is emptied explicitly.
            tasks_[i].value.reset();
        }
        if (task) {
            try {
                run_task(i, std::move(*task), drawer, warned);
            } catch (...) {
                std::lock_guard guard(fault_lock_);
                if (!fault_) fault_ = std::current_exception();
            }
        }
        count_finished();
    }
}

void Work::run_task(std::size_t i, Task task, Drawer* drawer, Warned& warned) {
    const strip_cache::PartScope part(i, n_);
    if (auto* part = std::get_if<task::Part>(&task)) {
        if (part->width > MAX_SIDE || part->height > MAX_SIDE) return;  // slot stays empty
        auto surface = part_surface(part->width, part->height);
        // Checked while the commands are still here: they go to the owner with their index, picks
        // merged in. A part of zero width or height ends up here too.
        if (!surface || drawer == nullptr) {
            std::lock_guard guard(undrawn_lock_);
            undrawn_.emplace_back(i, take_commands(std::move(part->commands), std::move(part->picks)));
            return;
        }
        std::optional<Box> box;
        const bool drawn =
            part->picks
                ? drawer->draw_picked(settings_, part->x, part->y, part->width, part->height, std::move(part->commands),
                                      *part->picks, **surface, 0, std::nullopt, warned, box)
                : drawer->draw(settings_, part->x, part->y, part->width, part->height, std::move(part->commands),
                               **surface, 0, std::nullopt, warned, box);
        // Unlike the case above, the commands are already given away, so the part isn't listed as
        // undrawn; only its empty slot shows the failure.
        if (!drawn) return;  // the buffer goes back to the pool
        std::lock_guard guard(surfaces_[i].lock);
        surfaces_[i].value.emplace(DrawnSurface{surface->release(), part->width, part->height});
    } else if (auto* band = std::get_if<task::Band>(&task)) {
        if (!band->rows) return;
        const strata_cpu::Rows& rows = *band->rows;
        // Rounded up, so a short last group counts. For 10 rows there are 3 groups; the band [1,
        // 3) covers rows 4 to 10, a surface of 6 rows. Clamping last before first keeps start <=
        // end, so the subtraction can't wrap.
        const std::size_t groups = (std::size_t{rows.height} + 3) / 4;
        const std::size_t last = std::min(band->last, groups);
        const std::size_t first = std::min(band->first, last);
        const std::size_t start = std::min<std::size_t>(4 * first, rows.height);
        const std::size_t end = std::min<std::size_t>(4 * last, rows.height);
        auto surface = part_surface(rows.width, static_cast<std::uint32_t>(end - start));
        // A band with no rows left after clamping also ends here, with its slot empty.
        if (!surface) return;
        rows.rasterize(first, last, **surface);
        std::lock_guard guard(surfaces_[i].lock);
        surfaces_[i].value.emplace(
            DrawnSurface{surface->release(), rows.width, static_cast<std::uint32_t>(end - start)});
    } else if (auto* into = std::get_if<task::PartInto>(&task)) {
        if (into->width > MAX_SIDE || into->height > MAX_SIDE || drawer == nullptr) return;  // tag stays 2
        const std::size_t row = static_cast<std::size_t>(into->width) * 4;
        const std::size_t stride = into->stride != 0 ? into->stride : row;
        if (stride < row) return;
        // The last row needs no padding after it, so a window at the right edge of a larger
        // picture fits. Width 100, height 3 and stride 500 need 2 * 500 + 400 = 1400 bytes. Height
        // 0 is handled apart because height - 1 would wrap.
        const std::size_t need = into->height == 0 ? 0 : (into->height - std::size_t{1}) * stride + row;
        if (into->buffer == nullptr || into->length < need) return;
        std::optional<Box> box;
        const std::span<std::uint8_t> target(into->buffer, need);
        const bool ok = into->picks ? drawer->draw_picked(settings_, into->x, into->y, into->width, into->height,
                                                          std::move(into->commands), *into->picks, target, stride,
                                                          into->clear, warned, box)
                                    : drawer->draw(settings_, into->x, into->y, into->width, into->height,
                                                   std::move(into->commands), target, stride, into->clear, warned, box);
        BoxSlot out;
        if (ok && box) {
            Box b = *box;
            // Right and bottom are cut to the part first, then left and top to those, so the box
            // is never inverted. At width 100, x 120 to 130 becomes the empty 100 to 100.
            b.x1 = std::min(b.x1, into->width);
            b.y1 = std::min(b.y1, into->height);
            b.x0 = std::min(b.x0, b.x1);
            b.y0 = std::min(b.y0, b.y1);
            out = BoxSlot{DRAWN_BOX, b};
        } else if (ok) {
            // Drawn, but nothing visible. After a failed draw the tag keeps its initial NOT_DRAWN.
            out.tag = DRAWN_NOTHING;
        }
        std::lock_guard guard(boxes_[i].lock);
        boxes_[i].value = out;
    } else {
        // The two remaining kinds, Beside and Spread, are drawn alike. The entry is moved out
        // before the drawer check, so without a drawer it is simply dropped.
        pennon_render::BitmapCacheEntry entry = std::holds_alternative<task::Beside>(task)
                                                    ? std::move(std::get<task::Beside>(task).entry)
                                                    : std::move(std::get<task::Spread>(task).entry);
        if (drawer == nullptr) return;
        auto names = drawer->draw_small_entry(std::move(entry), warned, settings_);
        if (!names) return;
        std::lock_guard guard(small_lock_);
        // Names of all entries share one list, in the order the tasks finish and without their
        // index.
        small_.insert(small_.end(), std::make_move_iterator(names->begin()), std::make_move_iterator(names->end()));
    }
}

void Work::count_finished() noexcept {
    // The count changes under the mutex that wait checks it with, so the last notification can't
    // slip in between check and sleep. An empty batch never blocks wait.
    std::lock_guard guard(finished_lock_);
    if (++finished_ >= n_) all_done_.notify_all();
}

void Work::wait() noexcept {
    budget::LentForced lent;
    std::unique_lock guard(finished_lock_);
    all_done_.wait(guard, [&] { return finished_ >= n_; });
}

// Dropped tasks are counted like run ones, or wait would never return. Each is destroyed before it
// is counted, so its commands and references are gone once wait returns. On a finished batch this
// does nothing but return.
void Work::drain() noexcept {
    while (next_.load() < n_) {
        const std::size_t i = next_.fetch_add(1);
        if (i >= n_) break;
        std::optional<Task> task;
        {
            std::lock_guard guard(tasks_[i].lock);
            task = std::move(tasks_[i].value);
            tasks_[i].value.reset();
        }
        task.reset();
        count_finished();
    }
    wait();
}

void Work::add_warned(const Warned& texts) {
    std::lock_guard guard(warned_lock_);
    warned_.insert(texts.begin(), texts.end());
}

std::exception_ptr Work::fault() {
    std::lock_guard guard(fault_lock_);
    return fault_;
}

// Empties the slot, so a second call for the same index gives none. The index isn't checked and
// must be below size().
std::optional<DrawnSurface> Work::take_surface(std::size_t i) {
    std::lock_guard guard(surfaces_[i].lock);
    return std::exchange(surfaces_[i].value, std::nullopt);
}

std::pair<std::uint32_t, Box> Work::box(std::size_t i) {
    std::lock_guard guard(boxes_[i].lock);
    return {boxes_[i].value.tag, boxes_[i].value.box};
}

std::vector<std::string> Work::take_small() {
    std::lock_guard guard(small_lock_);
    return std::exchange(small_, {});
}

std::vector<std::pair<std::size_t, pennon_render::CommandList>> Work::take_undrawn() {
    std::lock_guard guard(undrawn_lock_);
    return std::exchange(undrawn_, {});
}

void Work::merge_warned_into(Warned& owner) {
    std::lock_guard guard(warned_lock_);
    owner.merge(warned_);
    // Merging leaves texts the owner already has behind in the source set, so the rest is cleared.
    warned_.clear();
}

void finish_work(Drawer& drawer, Warned& warned, Work& work) {
    work.run(&drawer, warned, false);
    work.wait();
    // Done before the rethrow, so a failing task doesn't cost the owner the warnings already
    // handed in.
    work.merge_warned_into(warned);
    if (auto fault = work.fault()) std::rethrow_exception(fault);
}

void drain_and_wait(Work& work) noexcept { work.drain(); }

InFlight::InFlight(std::uint64_t bytes) noexcept : bytes_(bytes) {
    pennon_memory::alloc_admission::add_in_flight(bytes_);
}

InFlight::~InFlight() { pennon_memory::alloc_admission::drop_in_flight(bytes_); }

void run_on_band_thread(Work& work) noexcept {
    thread_local std::unique_ptr<Drawer> drawer;
    thread_local std::uint64_t made_by = 0;
    if (!drawer || made_by != MAKER_GENERATION.load()) {
        // The outdated drawer is destroyed before its successor is made, so the thread never holds
        // two.
        drawer.reset();
        std::function<std::unique_ptr<Drawer>()> make;
        {
            std::lock_guard guard(maker_lock());
            make = maker();
            made_by = MAKER_GENERATION.load();
        }
        if (make) {
            try {
                // Called outside the lock, so threads can make their drawers at the same time.
                // After a failure the drawer stays empty and the next batch tries again.
                drawer = make();
            } catch (...) {
                drawer.reset();
            }
        }
        // Without a context the owner draws everything itself.
        if (!drawer) return;
    }
    Warned fresh;
    work.run(drawer.get(), fresh, true);
    work.add_warned(fresh);
}

}  // namespace pennon_render_software::engine
