#pragma once
// The player process's exit statuses; a rejected command line ends with the
// parser's own (2).
namespace pennon_desktop::exit_status {

// The player ran and ended normally.
inline constexpr int ok = 0;
// The movie given couldn't be loaded: unreadable, not a movie, or one the
// player refuses (sysexits' EX_NOINPUT). No crash dialog: the error text goes
// to standard error and the log. A path that is no file at all is the command
// line's error (2).
inline constexpr int movie_not_loaded = 66;
// The crash dialog: a panic on any thread, or an error at start-up.
inline constexpr int crash = 70;

}  // namespace pennon_desktop::exit_status
