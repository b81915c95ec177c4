#pragma once
// The working memory a frame's drawing takes (command lists, recordings,
// scratch): the most footprint, read where recordings are whole, above the
// job's start (or the player's walk's start, when it set one and was lower)
// less the cache pixels it made, which it keeps. What it frees stays in the band
// threads' arenas until handed back, so the job's end shows nearly all of it
// still held, and the next frame's drawing needs it again. Published for the
// admission of caches and the frame start's let-go, which a reading taken
// between frames can't show. The footprint is one system call and takes no
// allocator lock; far below the ceiling the figure decides nothing, so jobs
// are measured only from half of it (a frame below that counts 0).
// Near the ceiling that held memory is handed back: before a job whose drawing
// would not fit on top of the footprint, and after one that freed much while
// the next would not fit either (the next frame's scripts run on top of it).
#include <chrono>
#include <cstdint>

namespace pennon_render_software::drawing_work {

// Frames whose largest figure is published.
inline constexpr std::uint32_t FRAMES_KEPT = 8;
// Readings inside a job at most this often.
inline constexpr auto SAMPLE_EVERY = std::chrono::milliseconds(2);
// Jobs are measured while memory in use is at least 1/READ_FROM_SHARE of the ceiling.
inline constexpr std::uint64_t READ_FROM_SHARE = 2;
// A job that took less leaves too little in the arenas to hand back after it.
inline constexpr std::uint64_t HAND_BACK_FROM = std::uint64_t{16} << 20;
// Hand-backs at most this often (each walks every arena: 5-90 ms seen).
inline constexpr auto HAND_BACK_EVERY = std::chrono::milliseconds(100);

// The process's footprint, bytes (0 when the system won't say).
std::uint64_t footprint();

// A raster job starts: the footprint it is measured from (freed memory handed
// back first when the drawing would pass the ceiling on top of it).
void job_start();
// A recording is whole: the footprint now, at most every SAMPLE_EVERY.
void sample();
// A cache's new pixels, kept after the job: not working memory. Any thread.
void note_made(std::uint64_t bytes);
// The job ends: its figure joins the last FRAMES_KEPT and their largest is
// published (`memory_ceiling::set_drawing_work`), a measured job marks the
// drawing measured, and what it freed is handed back when it took
// HAND_BACK_FROM or more and the next drawing would pass the ceiling.
// Answers this job's figure.
std::uint64_t job_end();

// One job's figure from its readings: the most above the start and the cache
// pixels made, and at least the most above what the end still holds.
std::uint64_t taken(std::uint64_t at_start, std::uint64_t most, std::uint64_t at_end, std::uint64_t made);
// A drawing of `drawing` bytes on top of `footprint` would pass the ceiling
// `limit` (0: none).
bool passes(std::uint64_t footprint, std::uint64_t drawing, std::uint64_t limit);

}  // namespace pennon_render_software::drawing_work

namespace pennon_render_software::drawing_work::testing {
// Forgets the kept figures and publishes 0.
void reset();
// Takes the place of the footprint's reading (none: the real one again).
void set_footprint_reader(std::uint64_t (*reader)());
// Every sample() reads, however soon after the last (off: SAMPLE_EVERY again),
// and hand-backs are not spaced.
void sample_every_time(bool on);
}  // namespace pennon_render_software::drawing_work::testing
