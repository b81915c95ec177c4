#pragma once
// The per-tag step of preload: what a tag read ahead of playback does to the
// library and the timeline's definition, and whether it is charged.
#include <cstdint>
#include <expected>

#include "swf/tag_utils.hpp"

namespace pennon_timeline {

struct MovieClipShared;
struct ExecutionBudget;
struct PreloadEnv;
struct DefineTarget;

struct PreloadStep {
    MovieClipShared& shared;
    ExecutionBudget& budget;
    unsigned nesting;
    const PreloadEnv* env = nullptr;
    // Definitions are registered only with a target.
    DefineTarget* define = nullptr;
};

enum class TagFlow : std::uint8_t {
    Charge,    // handled: charge the body length
    Continue,  // handled, already charged (a finished nested sprite)
    Stop,      // end the slice after this tag
};

using PreloadTagResult = std::expected<TagFlow, swf::tag_utils::Error>;

PreloadTagResult dispatch_preload_tag(PreloadStep& step, swf::read::Reader& body, swf::TagCode code);

// DefineSprite: registers the nested timeline and preloads it on the same budget.
PreloadTagResult preload_define_sprite(PreloadStep& step, swf::read::Reader& body);

}  // namespace pennon_timeline
