// The precompiled header of test executables whose sources run a headless
// player: the tests' header and the player's own headers those sources include.
#pragma once

#include "pch_player.hpp"
#include "pch_tests.hpp"

#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"
