/*
 * Checks that the kernel header compiles; the one test always succeeds.
 */
#include <gtest/gtest.h>

#include "strata/cpu/fine/kernel.hpp"

TEST(FineSmoke, Builds) { SUCCEED(); }
