#pragma once
// The working memory a frame's drawing takes on the heap (recordings, scratch)
// and gives up by its end: the most in use, read from the allocator's counters
// where recordings are whole, above the larger of the figures at the raster
// job's start and end (what the job keeps, new cache pixels, is not working
// memory). Published for the admission of caches, which a reading taken
// between frames can't show. Read only while memory in use is at least half
// a ceiling: the counters lock every arena, which the band threads feel, and
// far below the ceiling the figure decides nothing (such a frame counts 0).
#include <chrono>
#include <cstdint>

namespace pennon_render_software::drawing_work {

// Frames whose largest figure is published.
inline constexpr std::uint32_t FRAMES_KEPT = 8;
// Readings inside a job at most this often (the counters walk every arena).
inline constexpr auto SAMPLE_EVERY = std::chrono::milliseconds(2);
// Jobs are measured while memory in use is at least 1/READ_FROM_SHARE of the ceiling.
inline constexpr std::uint64_t READ_FROM_SHARE = 2;

// The heap in use, bytes (what the allocator has handed out, mapped blocks too).
std::uint64_t heap_in_use();

// A raster job starts: the in-use figure it is measured from.
void job_start();
// A recording is whole: the heap in use now, at most every SAMPLE_EVERY.
void sample();
// The job ends: its figure joins the last FRAMES_KEPT and their largest is
// published (`memory_ceiling::set_drawing_work`). Answers this job's figure.
std::uint64_t job_end();

// One job's figure from its readings: the most above what it kept.
std::uint64_t given_up(std::uint64_t at_start, std::uint64_t most, std::uint64_t at_end);

}  // namespace pennon_render_software::drawing_work

namespace pennon_render_software::drawing_work::testing {
// Forgets the kept figures and publishes 0.
void reset();
// Takes the place of the allocator's counters (none: the real ones again).
void set_heap_reader(std::uint64_t (*reader)());
// Every sample() reads, however soon after the last (off: SAMPLE_EVERY again).
void sample_every_time(bool on);
}  // namespace pennon_render_software::drawing_work::testing
