// Stand-in characters and preload: shapes and sprites by id, and one pass
// over a timeline's tags that files definitions, frames, labels, scenes and
// ActionScript 3 records.
#include "core/timeline/stand_in_library.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/swf_str_decode.hpp"
#include "core/update_context.hpp"
#include "gc/arena.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/text.hpp"
#include "wstr/utf8.hpp"

namespace pennon_timeline {
namespace {

constexpr const char* kTarget = "pennon_timeline::library";

// Takes 64 bits so that callers can add 1 before the clamp without wrapping: 70000 becomes 65535.
std::uint16_t clamp_frame(std::uint64_t f) { return static_cast<std::uint16_t>(std::min<std::uint64_t>(f, 0xFFFF)); }

// The decoder gives either a view or a string of its own. A view is copied, so the result does not
// depend on the tag bytes staying alive.
WString decode(std::span<const std::uint8_t> bytes, pennon_common::tag_utils::Encoding enc) {
    auto d = pennon_core::decode_swf_str(bytes, enc);
    if (auto* w = std::get_if<pennon_wstr::WStr>(&d)) return WString::from_wstr(*w);
    return std::get<WString>(std::move(d));
}

std::string utf8(const WString& w) { return pennon_wstr::WStrToUtf8(w.as_wstr()).to_utf8_lossy().into_string(); }

void add_label(MovieClipShared& shared, WString label, std::uint16_t frame) {
    shared.frame_labels.emplace_back(frame, label);
    // emplace() does not overwrite, so a repeated label leads by name to its first frame, while
    // frame_labels keeps both entries.
    if (!shared.labels_by_name.emplace(label, frame).second)
        PENNON_WARN(kTarget, "Movie clip {}: Duplicated frame label", shared.id);
}

}  // namespace

// The first definition of an id wins; a later one is logged, dropped and reported as false.
bool CharacterLibrary::register_character(std::uint16_t id, Character c) {
    if (characters_.contains(id)) {
        PENNON_ERROR(kTarget, "Character ID collision: Tried to register ID {} twice", id);
        return false;
    }
    characters_.emplace(id, std::move(c));
    return true;
}

const CharacterLibrary::Character* CharacterLibrary::character_by_id(std::uint16_t id) const {
    auto it = characters_.find(id);
    return it == characters_.end() ? nullptr : &it->second;
}

void CharacterLibrary::register_class(const std::string& class_name, std::uint16_t id) {
    auto [it, fresh] = classes_.emplace(class_name, id);
    // Linking the same class to the same id again is silent. A different id is only logged, and
    // the first link stays.
    if (!fresh && it->second != id)
        PENNON_WARN(kTarget, "Tried to overwrite class {} id={} with symbol id={} from same movie", class_name,
                    it->second, id);
}

std::optional<DisplayObject> CharacterLibrary::instantiate_by_id(pennon_gc::Mutation& mc,
                                                                 pennon_display::SwfMovie movie,
                                                                 std::uint16_t id) const {
    const auto* c = character_by_id(id);
    if (!c) {
        PENNON_ERROR(kTarget, "Tried to instantiate a non-registered character ID {}", id);
        return std::nullopt;
    }
    // The variant holds a graphic at index 0 and a sprite's shared data at index 1. Each call
    // makes a new display object, but instances of one id share that definition.
    if (const auto* g = std::get_if<0>(c)) return pennon_display::make_graphic(mc, movie, *g);
    return movie_clip_with_shared(mc, movie, std::get<1>(*c), true);
}

std::optional<std::uint16_t> character_id(const DisplayObject& o) {
    if (o.kind() == Kind::MovieClip) {
        // A clip without timeline data has no id to give, and neither has any kind other than
        // clips and graphics.
        if (const auto* d = clip_data(o)) return d->shared->id;
        return std::nullopt;
    }
    if (o.kind() == Kind::Graphic) {
        return o.as<pennon_display::GraphicRecord>()->shared->id;
    }
    return std::nullopt;
}

// Can be called again for the same timeline: each call goes on from preload_offset until the frame
// limit or the end of the tags. Nothing happens once the preload is done or when there is no
// library to register into.
void preload_stand_in(MovieClipShared& shared, bool movie_is_as3, std::optional<std::uint16_t> frame_limit) {
    auto library = shared.library();
    if (shared.preload_done() || !library) return;
    auto data = shared.swf.data();
    std::uint8_t version = shared.swf.swf_version;
    auto enc =
        version >= 6 ? pennon_common::tag_utils::Encoding::Utf8 : pennon_common::tag_utils::Encoding::Windows1252;
    const bool as3 = movie_is_as3;
    // The offset is held to the data's size because a subspan starting past the end is undefined.
    swf::read::Reader r(data.subspan(std::min<std::uint64_t>(shared.preload_offset, data.size())), version);
    auto offset_of = [&](const swf::read::Reader& x) {
        return static_cast<std::size_t>(x.as_slice().data() - data.data());
    };
    // The limit counts all frames loaded so far, not those of this call. Without a limit the walk
    // runs to the end.
    auto limit_reached = [&] { return frame_limit && shared.frames_loaded() >= *frame_limit; };
    if (limit_reached()) return;
    bool stopped = false;
    using Flow = swf::tag_utils::HandlerResult;
    auto walked =
        swf::tag_utils::decode_tags(r, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) -> Flow {
            using swf::TagCode;
            // Read before the switch, so the tags ahead of a ShowFrame are filed under the frame
            // which that tag completes.
            auto frame_index = shared.frames_loaded();
            switch (code) {
                case TagCode::ShowFrame:
                    // Widened before adding, so the counter stays at 65535 instead of wrapping to
                    // 0.
                    shared.preloading_frame = clamp_frame(std::uint64_t{shared.preloading_frame} + 1);
                    if (limit_reached()) {
                        // Tells this exit from the one at the End tag; only this one can be
                        // resumed.
                        stopped = true;
                        return swf::tag_utils::ControlFlow::Exit;
                    }
                    break;
                case TagCode::End: shared.end_reached = true; return swf::tag_utils::ControlFlow::Exit;
                case TagCode::DefineShape:
                case TagCode::DefineShape2:
                case TagCode::DefineShape3:
                case TagCode::DefineShape4: {
                    std::uint8_t v = code == TagCode::DefineShape    ? 1
                                     : code == TagCode::DefineShape2 ? 2
                                     : code == TagCode::DefineShape3 ? 3
                                                                     : 4;
                    auto g =
                        pennon_display::GraphicShared::from_define_shape(shared.swf.to_subslice(body.as_slice()), v);
                    // A shape that cannot be parsed ends the whole walk, so the tags after it are
                    // not filed.
                    if (!g) return std::unexpected(swf::tag_utils::Error::invalid_swf(g.error()));
                    std::uint16_t id = (*g)->id;
                    library->register_character(id, std::shared_ptr<const pennon_display::GraphicShared>(*g));
                    break;
                }
                case TagCode::DefineSprite: {
                    auto id = body.read_u16();
                    auto frames = body.read_u16();
                    if (!id || !frames) return std::unexpected(swf::tag_utils::Error::invalid_swf(swf::Error::eof()));
                    auto child = std::make_shared<MovieClipShared>();
                    // The id and frame count have been read by now, so the slice starts at the
                    // sprite's own first tag.
                    child->swf = shared.swf.to_subslice(body.as_slice());
                    child->id = *id;
                    child->total_frames = *frames;
                    // The sprite uses its parent's library, so definitions met inside it land in
                    // the same table of ids.
                    child->library_ref = shared.library_ref;
                    // Runs before the sprite is registered, so the library receives it with its
                    // frames and labels already filed.
                    preload_stand_in(*child, as3);
                    library->register_character(*id, child);
                    break;
                }
                case TagCode::FrameLabel: {
                    auto label = body.read_frame_label();
                    if (!label) return std::unexpected(swf::tag_utils::Error::invalid_swf(label.error()));
                    auto name = decode(label->label.bytes(), enc);
                    // Outside ActionScript 3 labels are stored in lower case, so a lookup by name
                    // has to use the lower-case form as well.
                    if (!as3) pennon_wstr::ops::str_make_ascii_lowercase(name);
                    add_label(shared, std::move(name), clamp_frame(std::uint64_t{frame_index} + 1));
                    break;
                }
                case TagCode::DefineSceneAndFrameLabelData: {
                    auto rec = body.read_define_scene_and_frame_label_data();
                    if (!rec) return std::unexpected(swf::tag_utils::Error::invalid_swf(rec.error()));
                    auto list = rec->scenes;
                    // A scene's length comes from the start of the next one, so they must be in
                    // frame order first. Starts 0 and 10 in a timeline of 25 frames give frame 1
                    // with length 10 and frame 11 with length 15.
                    std::stable_sort(list.begin(), list.end(),
                                     [](const auto& a, const auto& b) { return a.frame_num < b.frame_num; });
                    for (std::size_t i = 0; i < list.size(); ++i) {
                        std::uint64_t begin = list[i].frame_num;
                        std::uint64_t end = i + 1 < list.size() ? list[i + 1].frame_num : shared.total_frames;
                        // The comparison keeps the unsigned subtraction from wrapping when a scene
                        // starts at or after its end; its length is then 0.
                        Scene s{decode(list[i].label.bytes(), pennon_common::tag_utils::Encoding::Utf8),
                                clamp_frame(begin + 1), clamp_frame(end > begin ? end - begin : 0)};
                        // Has to come before the move below, which would leave s without its name.
                        // A repeated name keeps the first scene here, while the list gets both.
                        if (!shared.scenes_by_name.emplace(s.name, s).second)
                            PENNON_WARN(kTarget, "Movie clip {}: Duplicated scene label", shared.id);
                        shared.scenes.push_back(std::move(s));
                    }
                    // Frame numbers in this tag count from 0 and the stored labels from 1. The
                    // case of these labels is kept.
                    for (const auto& l : rec->frame_labels)
                        add_label(shared, decode(l.label.bytes(), pennon_common::tag_utils::Encoding::Utf8),
                                  clamp_frame(std::uint64_t{l.frame_num} + 1));
                    break;
                }
                case TagCode::SymbolClass: {
                    auto links = body.read_symbol_class();
                    if (!links) return std::unexpected(swf::tag_utils::Error::invalid_swf(links.error()));
                    for (const auto& l : *links)
                        shared.abc_by_frame[frame_index].symbols.emplace_back(
                            utf8(decode(l.class_name.bytes(), pennon_common::tag_utils::Encoding::Utf8)), l.id);
                    break;
                }
                case TagCode::DoAbc:
                case TagCode::DoAbc2:
                    // The tag code is kept beside the body because a DoAbc2 body begins with flags
                    // and a name, which a DoAbc body lacks.
                    shared.abc_by_frame[frame_index].abc.emplace_back(static_cast<std::uint8_t>(code),
                                                                      shared.swf.to_subslice(body.as_slice()));
                    break;
                default: break;
            }
            return swf::tag_utils::ControlFlow::Continue;
        });
    (void)walked;
    // Only a stop at the frame limit saves a place to resume from. The End tag, the end of the
    // data and a parse error all mark the preload as done.
    shared.preload_offset = stopped ? offset_of(r) : kPreloadDone;
}

DisplayObject make_root_clip(UpdateContext& ctx, pennon_display::SwfMovie movie,
                             std::optional<std::uint16_t> frame_limit) {
    auto shared = make_shared_for_movie(*movie, std::make_shared<CharacterLibrary>());
    // The tags are filed before the clip is made, so it starts with the frames, labels and
    // characters of the first pass in place.
    preload_stand_in(*shared, movie->is_action_script_3(), frame_limit);
    auto clip = movie_clip_with_shared(ctx.mc, movie, shared, true);
    // Set before the clip goes onto the stage, so the steps below already see it as a root.
    clip.base_mut().flags |= pennon_display::flag::IS_ROOT;
    auto stage = pennon_display::stage_of(ctx);
    // The stage must exist by now, since it is used without a test. Depth 0 is where level 0 is
    // looked up.
    pennon_display::replace_at_depth(ctx, *stage, clip, 0);
    pennon_display::set_default_root_name(ctx, clip);
    pennon_display::post_instantiation(ctx, clip, pennon_display::Instantiator::Timeline);
    return clip;
}

}  // namespace pennon_timeline
