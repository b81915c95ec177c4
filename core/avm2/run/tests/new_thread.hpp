#pragma once
// A new thread with a stack of a given size, for tests that go deep: their
// depths must fit whatever a frame costs in the build (unoptimised sanitizer
// frames are several times larger than optimised ones).
#include <pthread.h>

#include <cstddef>
#include <functional>

#include <gtest/gtest.h>

namespace avm2_test {

// Runs `fn` on a new thread with a stack of `bytes` and waits for it.
inline void on_new_thread(std::size_t bytes, const std::function<void()>& fn) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    const int made = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            (*static_cast<const std::function<void()>*>(p))();
            return nullptr;
        },
        const_cast<std::function<void()>*>(&fn));
    pthread_attr_destroy(&attr);
    ASSERT_EQ(made, 0);
    pthread_join(thread, nullptr);
}

}  // namespace avm2_test
