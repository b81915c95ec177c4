#pragma once
// Error propagation for functions returning swf::Result (a GNU statement
// expression, which g++ and clang both accept).
#include <expected>
#include <utility>

// Evaluates a Result; returns its error from the enclosing function, or yields
// the value.
#define SWF_TRY(...)                                                    \
    ({                                                                  \
        auto&& swf_try_result_ = (__VA_ARGS__);                         \
        if (!swf_try_result_) [[unlikely]]                              \
            return std::unexpected(std::move(swf_try_result_).error()); \
        std::move(*swf_try_result_);                                    \
    })

// The same for a Result<void>.
#define SWF_TRY_VOID(...)                                               \
    do {                                                                \
        auto&& swf_try_result_ = (__VA_ARGS__);                         \
        if (!swf_try_result_) [[unlikely]]                              \
            return std::unexpected(std::move(swf_try_result_).error()); \
    } while (0)
