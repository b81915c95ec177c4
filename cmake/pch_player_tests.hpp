// The precompiled header of test executables whose sources run a headless
// player: the tests' header and the player's own headers those sources include.
#pragma once

#include "pch_tests.hpp"

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/frame/frame_run.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/timeline/movie_clip.hpp"
#include "gc/arena.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"
