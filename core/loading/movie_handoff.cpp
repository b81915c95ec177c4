#include "core/loading/movie_handoff.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/display/avm1_exec_list.hpp"
#include "core/display/bitmap_object.hpp"
#include "core/display/display_object.hpp"
#include "core/display/ops.hpp"
#include "core/frame/frame_run.hpp"
#include "core/loading/body_look.hpp"
#include "core/loading/movie_preload.hpp"
#include "core/loading/movie_room.hpp"
#include "core/loading/player_loads.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/replace_movie.hpp"
#include "memory/admission.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/memory_footprint.hpp"
#include "render/bitmap_decode.hpp"

namespace pennon_loading {

using pennon_common::tag_utils::SwfMovie;
using pennon_common::tag_utils::SwfMovieData;
using pennon_core::LoadError;
using pennon_core::UpdateContext;

std::string url_for_log(std::string_view url) {
    std::string_view cut = url.substr(0, url.find_first_of("?#"));
    // "scheme://user:password@host" loses "user:password@".
    const auto scheme = cut.find("://");
    if (scheme != std::string_view::npos) {
        const auto host = scheme + 3;
        const auto end = cut.find('/', host);
        const auto at = cut.substr(host, end == std::string_view::npos ? end : end - host).rfind('@');
        if (at != std::string_view::npos)
            return std::string(cut.substr(0, host)) + std::string(cut.substr(host + at + 1));
    }
    return std::string(cut);
}

namespace {

// The body as image movie data: one frame at the picture's size. A picture
// that a script's Loader brings is that machine's Bitmap, which the script may
// move out of the Loader like any of its own objects.
SwfMovieData image_movie(const std::string& url, std::size_t length, ImageSize size, bool from_bytes, bool avm2) {
    SwfMovieData m = SwfMovieData::empty(0, std::nullopt);
    if (avm2) m.header.file_attributes.bits |= swf::FileAttributes::IS_ACTION_SCRIPT_3;
    m.url = url;
    m.sandbox_type = pennon_common::sandbox::infer(url, swf::FileAttributes{});
    m.header.header.stage_size = swf::Rectangle<swf::Twips>{
        swf::Twips{0}, swf::Twips{static_cast<std::int32_t>(std::min<std::uint64_t>(size.width * 20ull, 0x7FFFFFF))},
        swf::Twips{0}, swf::Twips{static_cast<std::int32_t>(std::min<std::uint64_t>(size.height * 20ull, 0x7FFFFFF))}};
    m.header.header.frame_rate = swf::Fixed8::one();
    m.header.header.num_frames = 1;
    m.header.uncompressed_len = static_cast<std::int32_t>(std::min<std::size_t>(length, INT32_MAX));
    m.compressed_len = length;
    (void)from_bytes;
    m.append_parameters_from_url();
    return m;
}

// The decoded picture as a bitmap display object; none when memory refused it.
std::expected<std::optional<DisplayObject>, LoadError> make_bitmap(UpdateContext& ctx,
                                                                   std::span<const std::uint8_t> bytes,
                                                                   SwfMovie movie) {
    auto decoded = pennon_render::utils::decode_define_bits_jpeg_sized(bytes, std::nullopt);
    if (!decoded) {
        if (decoded.error().display() == "No memory for the bitmap's pixels now") return std::optional<DisplayObject>{};
        return std::unexpected(LoadError(LoadError::Kind::InvalidBitmap, decoded.error().display()));
    }
    auto& bitmap = *decoded;
    const bool alpha = bitmap.format == pennon_render::BitmapFormat::Rgba;
    bitmap.to_rgba();
    const std::size_t n = std::size_t{bitmap.width} * bitmap.height;
    auto pixels = pennon_memory::admission::try_with_capacity_working(n, std::uint64_t{n} * 4);
    if (!pixels) return std::optional<DisplayObject>{};
    for (std::size_t i = 0; i < n; ++i) {
        const auto* p = &bitmap.data[i * 4];
        pixels->push_back(pennon_bitmap::Color{p[0], p[1], p[2], p[3]});
    }
    auto data = pennon_bitmap::BitmapData::new_with_pixels(bitmap.width, bitmap.height, alpha, std::move(*pixels));
    return std::optional(pennon_display::new_bitmap_with_bitmap_data(ctx.mc, 0, std::move(data), false, movie));
}

MovieResult first_error(MovieResult a, MovieResult b) { return a ? b : a; }

// What a loaded movie holds past its tag stream: its clip, its LoaderInfo and
// domain, its classes and parsed tags, measured near 40 KiB for a small one.
constexpr std::uint64_t kMovieInstanceBytes = std::uint64_t{64} << 10;

// What is in use now: the last reading and what was admitted since it, or
// the footprint when larger (a frame of thousands of loads outgrows both the
// reading and its estimates before the next reading).
std::uint64_t in_use_now() {
    std::uint64_t in_use = pennon_memory::memory_ceiling::used() + pennon_memory::alloc_admission::pending_now();
    if (const auto footprint = pennon_platform::process_footprint()) in_use = std::max(in_use, *footprint);
    return in_use;
}

// A movie's tag stream and its instances, weighed against the ceiling before
// they are made: a movie that loads itself over and over is refused here. A
// refused load fails with its loader's ioError, so a load is kept under the
// ceiling itself, never in the room past it that data a movie cannot do
// without may take, and below it by the room its first frames grow into
// (MovieRoom).
bool admits_movie(const SwfMovieData& data) {
    namespace aa = pennon_memory::alloc_admission;
    static std::mutex lock;
    static MovieRoom room;
    const std::uint64_t stream = data.data ? data.data->size() : 0;
    const std::uint64_t bytes = 2 * stream + kMovieInstanceBytes;
    const std::uint64_t ceiling = pennon_memory::memory_ceiling::limit();
    std::lock_guard guard(lock);
    if (!room.fits(in_use_now(), bytes, ceiling)) {
        aa::shed_once(aa::Kind::Needed);
        if (const std::uint64_t in_use = in_use_now(); !room.fits(in_use, bytes, ceiling)) {
            room.note(false);
            static std::atomic<std::uint64_t> said_at{0};
            const std::uint64_t now = aa::now_ms();
            if (const std::uint64_t at = said_at.load(); at == 0 || now < at || now - at >= 1000) {
                said_at.store(now == 0 ? 1 : now);
                PENNON_WARN("pennon_core::loader",
                            "Memory ceiling: {} KB for a loaded movie REFUSED: {} MB in use of the ceiling of {} MB, "
                            "loads refused until under {} MB (the load fails with its ioError; said at most once a "
                            "second)",
                            bytes >> 10, in_use >> 20, ceiling >> 20, room.line(ceiling) >> 20);
            }
            return false;
        }
    }
    const bool admitted = aa::admits_weighed(bytes, aa::Kind::Needed, "a loaded movie");
    room.note(admitted);
    return admitted;
}

}  // namespace

MovieResult movie_loader_data(UpdateContext& ctx, LoaderHandle handle, std::span<const std::uint8_t> body,
                              std::optional<swf::SwfBuf> buf, const std::string& url, std::uint16_t status,
                              bool redirected, const std::optional<std::string>& loader_url) {
    const BodyLook look = look_at_body(body);
    const auto bytes = look.bytes;
    if (look.envelopes > 0) buf.reset();
    auto& manager = load_manager(ctx).write(ctx.mc);
    MovieLoader* l = manager.get(handle);
    if (!l) return std::unexpected(cancelled());
    if (l->target.base().has(pennon_display::flag::AVM1_REMOVED)) {
        l->state = LoaderState::Failed;
        PENNON_WARN("pennon_core::loader", "movie_loader_data: Target clip was already avm1_removed");
        return {};
    }
    const bool avm1 = std::holds_alternative<Avm1LoaderData>(l->vm_data);
    std::optional<pennon_common::tag_utils::SandboxType> bytes_sandbox;
    if (const auto* a = std::get_if<Avm2LoaderData>(&l->vm_data)) bytes_sandbox = a->bytes_sandbox;

    std::optional<SwfMovieData> data;
    std::optional<ImageSize> image;
    switch (look.type) {
        case ContentType::Swf: {
            PENNON_INFO("pennon_core::loader", "Loaded SWF: {} ({} bytes)", url_for_log(url), bytes.size());
            if (buf) {
                data = SwfMovieData::from_swf_buf(std::move(*buf), bytes.size(), url, loader_url, bytes_sandbox);
            } else {
                auto made = SwfMovieData::from_data(bytes, url, loader_url, bytes_sandbox);
                if (!made) {
                    if (made.error().is_out_of_memory()) {
                        PENNON_WARN("pennon_core::loader", "Movie {} not loaded: {}", url_for_log(url),
                                    made.error().to_string());
                        return movie_loader_error(ctx, handle, "Movie loader error", status, redirected, url, true);
                    }
                    return std::unexpected(LoadError(LoadError::Kind::InvalidSwf, made.error().to_string()));
                }
                data = std::move(*made);
            }
            // The refusal is logged by the admission, at most once a second.
            if (!admits_movie(*data))
                return movie_loader_error(ctx, handle, "Movie loader error", status, redirected, url, true);
            if (avm1) data->treat_as_avm1 = true;
            data->parse_ahead();
            break;
        }
        case ContentType::Unknown: data = SwfMovieData::error_movie(url); break;
        default:
            image = image_size(bytes);
            data = image_movie(url, bytes.size(), *image, bytes_sandbox.has_value(), !avm1);
            break;
    }
    const SwfMovie movie = SwfMovie::make(ctx.mc, std::move(*data));
    if (const auto* a = std::get_if<Avm2LoaderData>(&l->vm_data))
        ctx.avm2.choose_content_domain(ctx, movie, a->context, a->default_domain);
    l = manager.get(handle);
    if (!l) pennon::panic("The loader went away during its hand-off");
    l->state = LoaderState::Parsing;
    l->movie = movie;
    l->content_type = look.type;
    const DisplayObject target = l->target;
    if (!avm1)
        if (auto sent = movie_loader_progress(ctx, handle, 0, bytes.size()); !sent) return sent;

    if (image) {
        auto bitmap = PENNON_TRY(make_bitmap(ctx, bytes, movie));
        if (!bitmap) {
            PENNON_WARN("pennon_core::loader", "Image {} not loaded: no memory for its pixels now", url_for_log(url));
            return movie_loader_error(ctx, handle, "Movie loader error", status, redirected, url, true);
        }
        if (auto sent = movie_loader_progress(ctx, handle, bytes.size(), bytes.size()); !sent) return sent;
        if (!bytes_sandbox) return movie_loader_complete(ctx, handle, *bitmap, status);
        // loadBytes: complete a frame after this one ends.
        load_manager(ctx).write(ctx.mc).finish_after_frame(BytesFinish{handle, *bitmap, status, true, false});
        return {};
    }

    if (look.type == ContentType::Unknown) {
        if (avm1) {
            if (target.kind() == pennon_display::Kind::MovieClip) {
                pennon_timeline::replace_with_movie(ctx, target, movie, true);
                pennon_timeline::set_preload_frame(target, 0);
            }
            auto progress = movie_loader_progress(ctx, handle, 0, 0);
            return first_error(progress, movie_loader_complete(ctx, handle, std::nullopt, status));
        }
        if (auto sent = movie_loader_progress(ctx, handle, bytes.size(), bytes.size()); !sent) return sent;
        std::string message = "Error #2124: Loaded file is an unknown type.";
        if (!bytes_sandbox) message += fmt::format(" URL: {}", url);
        return movie_loader_error(ctx, handle, message, status, redirected, url, true);
    }

    if (target.kind() == pennon_display::Kind::MovieClip) {
        pennon_timeline::replace_with_movie(ctx, target, movie, true);
        target.base_mut().flags |= pennon_display::flag::INSTANTIATED_BY_TIMELINE;
        // Its first frame's scripts run before any other clip's.
        if (avm1) pennon_display::move_to_front_of_avm1_exec_list(ctx, target);
    }
    if (bytes_sandbox) {
        if (target.kind() != pennon_display::Kind::MovieClip) return {};
        // loadBytes: the whole movie now, complete once this frame ends.
        auto unlimited = pennon_core::ExecutionLimit::none();
        pennon_timeline::clip_data_mut(target).preload(ctx, target, unlimited);
        const auto* d = pennon_timeline::clip_data(target);
        const pennon_timeline::MovieLengths m{movie->compressed_len,
                                              static_cast<std::uint64_t>(movie->header.uncompressed_len),
                                              movie->data ? movie->data->size() : 0};
        const bool is_root = target.base().has(pennon_display::flag::IS_ROOT);
        if (auto sent =
                movie_loader_progress(ctx, handle, pennon_timeline::compressed_loaded_bytes(*d->shared, is_root, m),
                                      pennon_timeline::compressed_total_bytes(*d->shared, is_root, m));
            !sent)
            return sent;
        load_manager(ctx).write(ctx.mc).finish_after_frame(BytesFinish{handle, target, 0, false, false});
        return {};
    }
    auto limit = pennon_core::ExecutionLimit::bounded(10000, std::chrono::milliseconds(1));
    PENNON_TRY_VOID(movie_preload_tick(ctx, handle, limit, status));
    return {};
}

}  // namespace pennon_loading
