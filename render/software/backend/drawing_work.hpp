#pragma once
// The working memory a frame's drawing takes (recordings, scratch) and gives
// back to the system by its end: the most footprint, read where recordings are
// whole, above the larger of the figures at the raster job's start and end
// (what the job keeps, new cache pixels, is not working memory; what it frees
// into the allocator's arenas the next frame's footprint still shows).
// Published for the admission of caches, which a reading taken between frames
// can't show. The footprint is one system call and takes no allocator lock;
// far below the ceiling the figure decides nothing, so jobs are measured only
// from half of it (a frame below that counts 0).
#include <chrono>
#include <cstdint>

namespace pennon_render_software::drawing_work {

// Frames whose largest figure is published.
inline constexpr std::uint32_t FRAMES_KEPT = 8;
// Readings inside a job at most this often.
inline constexpr auto SAMPLE_EVERY = std::chrono::milliseconds(2);
// Jobs are measured while memory in use is at least 1/READ_FROM_SHARE of the ceiling.
inline constexpr std::uint64_t READ_FROM_SHARE = 2;

// The process's footprint, bytes (0 when the system won't say).
std::uint64_t footprint();

// A raster job starts: the footprint it is measured from.
void job_start();
// A recording is whole: the footprint now, at most every SAMPLE_EVERY.
void sample();
// The job ends: its figure joins the last FRAMES_KEPT and their largest is
// published (`memory_ceiling::set_drawing_work`), and a measured job marks the
// drawing measured. Answers this job's figure.
std::uint64_t job_end();

// One job's figure from its readings: the most above what it kept.
std::uint64_t given_up(std::uint64_t at_start, std::uint64_t most, std::uint64_t at_end);

}  // namespace pennon_render_software::drawing_work

namespace pennon_render_software::drawing_work::testing {
// Forgets the kept figures and publishes 0.
void reset();
// Takes the place of the footprint's reading (none: the real one again).
void set_footprint_reader(std::uint64_t (*reader)());
// Every sample() reads, however soon after the last (off: SAMPLE_EVERY again).
void sample_every_time(bool on);
}  // namespace pennon_render_software::drawing_work::testing
