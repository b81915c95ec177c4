#include "desktop/cli.hpp"
#include <gtest/gtest.h>
TEST(Cli, Placeholder) {}
