#pragma once
// A headless player with the display list's service, a stage, and helpers
// that make objects of an AVM1 or an ActionScript 3 movie.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "gc/arena.hpp"

namespace pennon_display::testing {

inline SwfMovie make_movie(pennon_gc::Mutation& mc, std::uint8_t version, bool as3) {
    auto data = pennon_common::tag_utils::SwfMovieData::empty(version, std::nullopt);
    if (as3) data.header.file_attributes.bits |= swf::FileAttributes::IS_ACTION_SCRIPT_3;
    return SwfMovie::make(mc, std::move(data));
}

// Runs `fn` inside one update of a fresh player that has a stage.
struct Harness {
    std::shared_ptr<pennon_core::SharedPlayer> shared;
    pennon_core::Player* player = nullptr;

    explicit Harness(pennon_core::PlayerBuilder builder = {}) {
        shared = builder.build();
        player = shared->player.get();
        player->set_display_list(make_display_list_service());
        player->mutate_with_update_context([](UpdateContext& ctx) { create_stage(ctx); });
    }
    template <class F>
    void run(F&& fn) {
        player->mutate_with_update_context([&](UpdateContext& ctx) { fn(ctx); });
    }
};

inline DisplayObject make(UpdateContext& ctx, Kind kind, SwfMovie movie, const char* name = nullptr) {
    auto o = make_object(ctx.mc, kind, movie);
    if (name) set_name(ctx, o, name);
    return o;
}

inline std::string utf8(const pennon_wstr::WString& s) {
    return pennon_wstr::WStrToUtf8(s.as_wstr()).to_utf8_lossy().into_string();
}

inline Point pt(std::int32_t x, std::int32_t y) { return Point{swf::Twips{x}, swf::Twips{y}}; }
inline Rect rect(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
    return Rect{swf::Twips{x0}, swf::Twips{x1}, swf::Twips{y0}, swf::Twips{y1}};
}

// A filled rectangle shape (x0, y0)-(x1, y1) in twips, or a triangle over its
// lower-left half.
std::shared_ptr<const GraphicShared> rect_shape(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                                bool triangle = false);

}  // namespace pennon_display::testing
