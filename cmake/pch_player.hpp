// The precompiled header of the libraries whose units nearly all include the
// player's headers (the display list, timelines, loading, the script machines,
// the debug windows): the standard headers and those player headers. The GUI
// and the window compiled slower with it: most of their units need few of them.
#pragma once

#include "std_pch.hpp"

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
