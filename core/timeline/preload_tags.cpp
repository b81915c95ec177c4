// Preload steps of the tags that carry information for later frames or other
// movies rather than a character.
#include "core/timeline/preload_tags.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <variant>

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/audio/adpcm.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stack_guard.hpp"
#include "core/scripting/swf_str_decode.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/define_target.hpp"
#include "core/timeline/exports_imports.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload_env.hpp"
#include "gc/arena.hpp"
#include "swf/types/text.hpp"
#include "wstr/utf8.hpp"

namespace pennon_timeline {
namespace {

// Sends tags that define no character to small steps, which read the body and file the result in
// the shared definition, a movie library or the AVM1 machine. Steps normally answer Charge, so the
// walk goes on against the budget; an import answers Stop and ends the slice, and a failed read
// returns as an error. Labels, code and symbols are filed under the current preloading_frame, and
// stream blocks rely on an earlier stream head, so tags must arrive in file order.
constexpr const char* kPreloadTagsTarget = "pennon_timeline::preload";
using pennon_common::tag_utils::Encoding;
using swf::TagCode;
using swf::tag_utils::Error;

// Blocks of a stream the silent-ADPCM test looks at.
constexpr std::uint8_t kStreamBlocksExamined = 16;

// SWF strings are UTF-8 from version 6 on; a version 5 movie is read as Windows-1252.
Encoding movie_encoding(const swf::read::Reader& body) {
    return body.version() >= 6 ? Encoding::Utf8 : Encoding::Windows1252;
}

// Decoding may yield a view or an owned string; both become owned here, so the result does not
// depend on the tag body.
WString decode(pennon_wstr::Bytes bytes, Encoding enc) {
    auto d = pennon_core::decode_swf_str(bytes, enc);
    if (auto* w = std::get_if<pennon_wstr::WStr>(&d)) return WString::from_wstr(*w);
    return std::get<WString>(std::move(d));
}

std::string utf8(const WString& w) { return pennon_wstr::WStrToUtf8(w.as_wstr()).to_utf8_lossy().into_string(); }

// Without an environment this is false, so a bare preload follows the AVM1 rules: labels are
// lowercased and ABC tags skipped.
bool runs_as3(const PreloadStep& step) { return step.env && step.env->as3(); }

// The importer of the movie this timeline belongs to: a nested sprite's is
// its root definition's.
std::shared_ptr<const Importer> importer_of(const PreloadStep& step) {
    // At nesting 0 the timeline's own importer is the answer even when null. Deeper down, the
    // environment's clip is the top-level one, so its definition stands in for the root.
    if (step.shared.importer || step.nesting == 0) return step.shared.importer;
    if (step.env && step.env->clip)
        if (const auto* d = clip_data(*step.env->clip)) return d->shared->importer;
    return nullptr;
}

void add_label(MovieClipShared& shared, WString label, std::uint16_t frame) {
    // The label is passed on before the next statement moves it, so these two steps cannot be
    // swapped.
    shared.frame_labels.emplace_back(frame, label);
    // emplace keeps the first entry: a label on frames 3 and 7 resolves to 3 by name, while
    // frame_labels holds both.
    if (!shared.labels_by_name.emplace(std::move(label), frame).second)
        PENNON_WARN(kPreloadTagsTarget, "Movie clip {}: Duplicated frame label", shared.id);
}

PreloadTagResult frame_label(PreloadStep& step, swf::read::Reader& body) {
    auto& shared = step.shared;
    // Once scenes are known, their tag has also supplied the frame labels, so single label tags
    // are ignored.
    if (!shared.scenes.empty()) return TagFlow::Charge;
    auto label = PENNON_TRY(body.read_frame_label());
    auto name = decode(label.label.bytes(), movie_encoding(body));
    // AVM1 labels are stored in ASCII lowercase, so a lookup by name has to use the lowercase form
    // too.
    if (!runs_as3(step)) pennon_wstr::ops::str_make_ascii_lowercase(name);
    add_label(shared, std::move(name), shared.preloading_frame);
    return TagFlow::Charge;
}

PreloadTagResult scene_and_frame_labels(PreloadStep& step, swf::read::Reader& body) {
    auto& shared = step.shared;
    auto rec = PENNON_TRY(body.read_define_scene_and_frame_label_data());
    const auto enc = movie_encoding(body);
    auto list = std::move(rec.scenes);
    // A scene's length is derived from where the next one starts, which only works in frame order.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.frame_num < b.frame_num; });
    // Offsets past the 16-bit frame counter clamp; lengths stop at zero.
    auto clamp = [](std::uint64_t f) { return static_cast<std::uint16_t>(std::min<std::uint64_t>(f, 0xFFFF)); };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::uint64_t begin = list[i].frame_num;
        // Starts of 0 and 10 in a 25-frame timeline give a scene at frame 1 with length 10 and one
        // at frame 11 with length 15. Two scenes with the same start leave the first with length
        // 0.
        const std::uint64_t end = i + 1 < list.size() ? list[i + 1].frame_num : shared.total_frames;
        Scene s{decode(list[i].label.bytes(), enc), clamp(begin + 1), clamp(end > begin ? end - begin : 0)};
        // The map receives a copy because the scene is moved into the list afterwards. A repeated
        // name keeps its first scene in the map, yet both stay in the list.
        if (!shared.scenes_by_name.emplace(s.name, s).second)
            PENNON_WARN(kPreloadTagsTarget, "Movie clip {}: Duplicated scene label", shared.id);
        shared.scenes.push_back(std::move(s));
    }
    // Frame numbers in the record count from 0 and the timeline's from 1. The sum is made in 64
    // bits so that the largest number clamps instead of wrapping to 0.
    for (const auto& l : rec.frame_labels)
        add_label(shared, decode(l.label.bytes(), enc), clamp(std::uint64_t{l.frame_num} + 1));
    return TagFlow::Charge;
}

// Turns the frame counter, which starts at 1, into the zero-based key of abc_by_frame. The counter
// must not be 0, which would wrap to 65535.
std::uint16_t frame_index(const MovieClipShared& shared) {
    return static_cast<std::uint16_t>(shared.preloading_frame - 1);
}

PreloadTagResult do_abc(PreloadStep& step, swf::read::Reader& body, TagCode code) {
    if (!runs_as3(step)) {
        if (code == TagCode::DoAbc) PENNON_WARN(kPreloadTagsTarget, "DoABC tag in AVM1 movie");
        else PENNON_WARN(kPreloadTagsTarget, "DoABC2 tag in AVM1 movie");
        return TagFlow::Charge;
    }
    auto& shared = step.shared;
    // The tag code is kept with the bytes because a DoABC2 body begins with flags and a name that
    // a DoABC body lacks. Blocks of one frame stay in tag order.
    shared.abc_by_frame[frame_index(shared)].abc.emplace_back(static_cast<std::uint8_t>(code),
                                                              shared.swf.to_subslice(body.as_slice()));
    return TagFlow::Charge;
}

// Symbols read before a shortfall stay filed.
PreloadTagResult symbol_class(PreloadStep& step, swf::read::Reader& body) {
    auto& symbols = step.shared.abc_by_frame[frame_index(step.shared)].symbols;
    auto count = PENNON_TRY(body.read_u16());
    for (std::uint32_t i = 0; i < count; ++i) {
        auto id = PENNON_TRY(body.read_u16());
        auto name = PENNON_TRY(body.read_string());
        // Class names are decoded as UTF-8 whatever the movie's version, unlike labels and export
        // names.
        symbols.emplace_back(utf8(decode(name.bytes(), Encoding::Utf8)), id);
    }
    return TagFlow::Charge;
}

PreloadTagResult do_init_action(PreloadStep& step, swf::read::Reader& body) {
    const auto* env = step.env;
    bool as3_flag =
        env && env->movie && env->movie->header.file_attributes.contains(swf::FileAttributes::IS_ACTION_SCRIPT_3);
    // Climbs from importer to importer, so one ActionScript 3 movie anywhere up the chain rules
    // the actions out. The flag is read before the weak root is locked, so it counts even if that
    // root is gone; the climb then ends.
    for (auto link = importer_of(step); link && !as3_flag;) {
        as3_flag = link->as3_flag;
        auto up = link->root.lock();
        link = up ? up->importer : nullptr;
    }
    if (as3_flag) {
        PENNON_WARN(kPreloadTagsTarget, "DoInitAction tag in AVM2 movie");
        return TagFlow::Charge;
    }
    // Skips the sprite id. It has to be read before the slice is taken, or its two bytes would be
    // run as actions.
    PENNON_TRY_VOID(body.read_u16());
    auto actions = step.shared.swf.to_subslice(body.as_slice());
    if (actions.is_empty() || !env || !env->ctx) return TagFlow::Charge;
    auto& ctx = *env->ctx;
    if (ctx.avm1.halted()) return TagFlow::Charge;
    namespace guard = pennon_core::stack_guard;
    // The actions run right here, inside the tag walk and on the caller's stack, so a deep call
    // chain is cut off before the script starts.
    if (guard::below_soft_line(guard::position())) {
        guard::log_avm1_overflow();
        return TagFlow::Charge;
    }
    std::optional<pennon_gc::GcErased> self;
    // The environment's clip is always the top-level one, so a nested sprite's actions run without
    // a clip rather than with the wrong one.
    if (step.nesting == 0 && env->clip) self = env->clip->erase();
    ctx.avm1.run_init_actions(ctx, self, actions);
    return TagFlow::Charge;
}

PreloadTagResult export_assets(PreloadStep& step, swf::read::Reader& body) {
    auto assets = PENNON_TRY(body.read_export_assets());
    const auto enc = movie_encoding(body);
    auto importer = importer_of(step);
    auto importer_root = importer ? importer->root.lock() : nullptr;
    auto* t = step.define;
    std::optional<pennon_gc::Gc<pennon_library::MovieLibrary>> importer_library;
    // Needs both a define target and a living importer; otherwise exports go to this movie's
    // library alone.
    if (t && importer_root)
        importer_library = pennon_library::Library(t->ctx).library_for_data(importer_root->swf.entire_data);
    for (const auto& a : assets) {
        auto name = decode(a.name.bytes(), enc);
        const auto* c = t ? t->library->character_by_id(a.id) : nullptr;
        // One id without a character is logged and passed over; the remaining exports are still
        // handled.
        if (!c) {
            PENNON_ERROR(kPreloadTagsTarget, "Export asset: {} (ID: {}) not found in library", utf8(name), a.id);
            continue;
        }
        register_export(t->ctx.mc, t->library, a.id, name);
        PENNON_DEBUG(kPreloadTagsTarget, "register_export asset: {} (ID: {})", utf8(name), a.id);
        if (!importer_library) continue;
        // The importer may know the asset under another id: if it asked for "ball" as 7 and this
        // movie exports it as 3, character 3 is registered as 7 in the importer's library, and the
        // name is registered there for 7. Names it did not ask for are skipped.
        auto parent = (*importer_library)->imported_id(name);
        if (!parent) continue;
        const std::uint16_t parent_id = *parent;
        importer_library->write(t->ctx.mc).register_character(parent_id, *c);
        register_export(t->ctx.mc, *importer_library, parent_id, name);
        PENNON_DEBUG(kPreloadTagsTarget, "Registering parent asset: {} (Parent ID: {})(ID: {})", utf8(name), parent_id,
                     a.id);
    }
    return TagFlow::Charge;
}

PreloadTagResult import(PreloadStep& step, swf::read::Reader& body, std::uint8_t version) {
    static const PreloadEnv kBare;
    PENNON_TRY_VOID(import_assets(step.shared, step.env ? *step.env : kBare, step.define, body, version));
    // Stops the walk without charging the budget; preload_timeline then checks import_pending and
    // reads no further tags while it is set.
    return TagFlow::Stop;
}

PreloadTagResult stream_head(PreloadStep& step, swf::read::Reader& body) {
    auto head = PENNON_TRY(body.read_sound_stream_head());
    // A later head replaces the earlier one, and stream_block judges blocks by the head in force
    // when they arrive.
    step.shared.stream_head = head;
    return TagFlow::Charge;
}

// Flash never plays a short-header ADPCM stream with a silent block among its
// first blocks; the block's data is otherwise left for frame execution.
PreloadTagResult stream_block(PreloadStep& step, swf::read::Reader& body) {
    auto& shared = step.shared;
    if (shared.stream_sound_muted || shared.stream_blocks_seen >= kStreamBlocksExamined) return TagFlow::Charge;
    // Counted before the format checks, so blocks that are not ADPCM or come before a head also
    // use up the 16.
    ++shared.stream_blocks_seen;
    if (!shared.stream_head || shared.stream_head->stream_format.compression != swf::types::AudioCompression::Adpcm)
        return TagFlow::Charge;
    auto block = body.as_slice();
    auto data = shared.swf.data();
    // A short tag header holds lengths up to 62, as 63 marks the long form. The pointer tests make
    // sure that the two bytes before the block lie within this timeline's data before they are
    // read.
    if (block.size() > 62 || block.data() < data.data() + 2 || block.data() > data.data() + data.size())
        return TagFlow::Charge;
    const std::uint16_t header = static_cast<std::uint16_t>(block.data()[-2] | (block.data()[-1] << 8));
    // Rebuilds the short header and compares: a 40-byte block of tag 19 gives 19 * 64 + 40 = 1256,
    // stored as E8 04. After a long header these two bytes are the upper half of the length, so
    // they do not match.
    if (header != ((static_cast<std::uint16_t>(TagCode::SoundStreamBlock) << 6) | block.size())) return TagFlow::Charge;
    if (pennon_core::backend::audio::adpcm_block_is_silent(block, shared.stream_head->stream_format.is_stereo)) {
        // Set on the shared definition and not cleared here; later blocks return at the first
        // test.
        shared.stream_sound_muted = true;
        PENNON_INFO(kPreloadTagsTarget,
                    "Stream sound of clip {} not played, as in Flash Player: short-header ADPCM blocks with a silent "
                    "block among the first {}",
                    shared.id, kStreamBlocksExamined);
    }
    return TagFlow::Charge;
}

PreloadTagResult script_limits(PreloadStep& step, swf::read::Reader& body) {
    auto limits = body.read_script_limits();
    // The reader's error is converted by hand into a tag error, keeping its text.
    if (!limits) return std::unexpected(Error::io_error(limits.error().to_string()));
    if (step.env && step.env->ctx) {
        // The limits go to the player's AVM1 machine and root rather than to this timeline, so a
        // later tag overrides an earlier one. Without a context the body is still read, and a
        // malformed one still fails.
        step.env->ctx->avm1.set_max_recursion_depth(limits->max_recursion_depth);
        step.env->ctx->root.script_timeout_seconds = limits->timeout_in_seconds;
    }
    return TagFlow::Charge;
}

}  // namespace

// Expects the body reader at the start of the tag's data, since the steps read their fields from
// there.
PreloadTagResult dispatch_frame_tag(PreloadStep& step, swf::read::Reader& body, swf::TagCode code) {
    switch (code) {
        case TagCode::FrameLabel: return frame_label(step, body);
        case TagCode::DefineSceneAndFrameLabelData: return scene_and_frame_labels(step, body);
        case TagCode::DoAbc:
        // Both codes share a step, which gets the code to tell the two layouts apart.
        case TagCode::DoAbc2: return do_abc(step, body, code);
        case TagCode::SymbolClass: return symbol_class(step, body);
        case TagCode::DoInitAction: return do_init_action(step, body);
        case TagCode::ExportAssets: return export_assets(step, body);
        case TagCode::ImportAssets: return import(step, body, 1);
        case TagCode::ImportAssets2: return import(step, body, 2);
        case TagCode::SoundStreamHead:
        case TagCode::SoundStreamHead2: return stream_head(step, body);
        case TagCode::SoundStreamBlock: return stream_block(step, body);
        case TagCode::ScriptLimits: return script_limits(step, body);
        // Frame actions are read when their frame runs.
        case TagCode::DoAction:
        default: return TagFlow::Charge;
    }
}

}  // namespace pennon_timeline
