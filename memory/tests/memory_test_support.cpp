/*
 * Gives the memory tests a known start, captured log lines and a forked child for scenarios that
 * would spoil the test process. A capped scenario runs inside in_child() and calls
 * limit_address_space() there, since the cap is never lifted; its result comes back as text
 * through a pipe.
 */
#include "memory_test_support.hpp"

#include "memory/memory_return.hpp"
#include "memory/reserve_alloc.hpp"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace pennon_memory::test {

// Keep one alive at a time: the destructor clears the observer and doesn't put an earlier one
// back.
Lines::Lines() { memory_log::set_observer(&Lines::on_line, this); }
Lines::~Lines() { memory_log::set_observer(nullptr, nullptr); }

void Lines::on_line(void* self, memory_log::Level level, std::string_view, std::string_view text) {
    auto* me = static_cast<Lines*>(self);
    // Lines may come from background threads while the test reads.
    std::lock_guard lock(me->lock_);
    me->lines_.push_back(Line{level, std::string(text)});
}

std::vector<Line> Lines::take() {
    std::lock_guard lock(lock_);
    // Read and emptied under one lock, so no line is lost in between.
    return std::exchange(lines_, {});
}

std::vector<Line> Lines::all() const {
    std::lock_guard lock(lock_);
    return lines_;
}

void reset_memory_state() {
    using namespace memory_ceiling;
    LIMIT = 0;
    USED = 0;
    UNSEEN = 0;
    GPU_IN_USED = false;
    MOVING_WALL = false;
    LEVEL = 0;
    RISING = false;
    PHYSICALLY_SHORT = false;
    FILE = ~std::uint64_t{0};
    DEFAULT_LIMIT = 0;
    DRAWING_WORK = 0;
    DRAWING_MEASURED = false;
    DRAWING_BEGAN = 0;
    set_needed_unseen({});
    memory_transient::TRANSIENT = 0;
    memory_transient::STARTED = 0;
    memory_transient::ENDED = 0;
    memory_transient::ENDED_AT = 0;
    alloc_admission::HARD_BASIS = 0;
    alloc_admission::SHEDDABLE = 0;
    alloc_admission::PUBLISHES = 0;
    alloc_admission::IN_FLIGHT = 0;
    alloc_admission::set_shed_hook({});
    refusal::set_ledger({});
    // Without a count time, summary() answers "not counted yet".
    memory_owners::COUNTED = 0;
    alloc_admission::testing::reset();
    refusal::testing::reset();
}

std::string in_child(const std::function<std::string()>& scenario) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    // Otherwise the child would inherit unwritten output and could print it twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        close(fds[0]);
        std::string message;
        try {
            message = scenario();
        } catch (const std::exception& e) {
            message = std::string("threw: ") + e.what();
        }
        ssize_t ignored = write(fds[1], message.data(), message.size());
        (void)ignored;
        // Skips exit handlers and static destructors, which belong to the parent.
        _exit(0);
    }
    // read() reports the end only once every write end is closed; an open one here would block the
    // loop forever.
    close(fds[1]);
    std::string message;
    char buffer[512];
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        message.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // Only after draining the pipe: a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return message + " (child ended abnormally, status " + std::to_string(status) + ")";
    return message;
}

bool can_cap_address_space() noexcept { return alloc_reserve::replaces_global_new(); }

bool limit_address_space(std::uint64_t headroom) {
    // Big requests must need new mappings: no free heap left over from earlier
    // tests, and no threshold that moved up with earlier big blocks.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // The log's writer thread starts with the first line; later it couldn't.
    // Written out before the cap, so that the writer holds no work that needs memory.
    pennon::log::write("pennon_render::tests", pennon::log::Level::Info, "a child with a capped address space starts");
    // Must precede the trim and the measurement, so both see the writer's memory.
    pennon::log::flush();
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages)) return false;
    // The first statm field is the mapped size in pages: 50000 pages of 4096 bytes are 204800000
    // bytes.
    const std::uint64_t mapped = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    rlimit limit{};
    limit.rlim_cur = mapped + headroom;
    limit.rlim_max = RLIM_INFINITY;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace pennon_memory::test
