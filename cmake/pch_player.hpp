// The precompiled header of the libraries above the player core (the script
// machines, loading, the debug windows, the GUI): the standard headers and the
// player's own headers most of their units include.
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
