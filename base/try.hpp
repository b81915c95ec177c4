#pragma once
// Forwarding a failed std::expected out of the enclosing function: the one way
// every library here passes an error up (a GNU statement expression, which g++
// and clang both accept).
//
//   auto header = PENNON_TRY(read_header(in));  // the value, or return the error
//   PENNON_TRY_VOID(write_header(out, header)); // return the error, if any
//   PENNON_TRY_VOID(held);                      // the same for a result already held
//   PENNON_CO_TRY_VOID(sent);                   // in a coroutine: co_return instead
//
// Both consume their argument: the error, or PENNON_TRY's value, is moved out
// of it. The error leaves as std::unexpected(error), so where the enclosing
// function's error type differs it converts the way std::expected converts:
// by that type's implicit constructor from the callee's error. That
// constructor is the one place a library says how another's errors enter its
// own; a site that adds context or maps the error writes that itself.
//
// The error branch is [[unlikely]]: without the hint the SWF reader's record
// reads (swf_bench and timeline_bench ReadEveryRecord) ran 10-15% slower and
// the AVM2 interpreter's calls (bench_avm2_run fib) 8% slower.
#include <expected>
#include <utility>

// Evaluates a result; returns its error from the enclosing function, or yields
// its value.
#define PENNON_TRY(...)                                                    \
    ({                                                                     \
        auto&& pennon_try_result_ = (__VA_ARGS__);                         \
        if (!pennon_try_result_) [[unlikely]]                              \
            return std::unexpected(std::move(pennon_try_result_).error()); \
        std::move(*pennon_try_result_);                                    \
    })

// Evaluates a result; returns its error from the enclosing function.
#define PENNON_TRY_VOID(...)                                               \
    do {                                                                   \
        auto&& pennon_try_result_ = (__VA_ARGS__);                         \
        if (!pennon_try_result_) [[unlikely]]                              \
            return std::unexpected(std::move(pennon_try_result_).error()); \
    } while (0)

// The same two for coroutines, which leave by co_return: a plain return is
// ill-formed in them.
#define PENNON_CO_TRY(...)                                                    \
    ({                                                                        \
        auto&& pennon_try_result_ = (__VA_ARGS__);                            \
        if (!pennon_try_result_) [[unlikely]]                                 \
            co_return std::unexpected(std::move(pennon_try_result_).error()); \
        std::move(*pennon_try_result_);                                       \
    })

#define PENNON_CO_TRY_VOID(...)                                               \
    do {                                                                      \
        auto&& pennon_try_result_ = (__VA_ARGS__);                            \
        if (!pennon_try_result_) [[unlikely]]                                 \
            co_return std::unexpected(std::move(pennon_try_result_).error()); \
    } while (0)
