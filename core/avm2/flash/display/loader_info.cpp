// flash.display.LoaderInfo (the root movie's and every Loader's), and
// DisplayObject.loaderInfo.
#include "core/avm2/flash/display/loader_info.hpp"

#include "base/log.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/class_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/display/glue.hpp"
#include "core/avm2/flash/display/logic/object_rules.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/event_objects.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/service_allocators.hpp"
#include "core/display/frame_phases.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/frame/preload.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "swf/value_types.hpp"
#include "swf/write.hpp"
#include "url/url.hpp"

namespace pennon_avm2_flash {
namespace {

// Answers script's questions about a movie that is loading or loaded, and carries each LoaderInfo
// from creation to its init and complete events. The natives read one shared record,
// LoaderInfoData, whose stream state and flags decide what may be answered yet. A Loader's record
// starts empty, becomes Loaded in loader_content_arrived, and exposes its content when
// fire_loader_init_and_complete runs. The root movie's record is made on first use by
// root_loader_info and is Loaded at once. DisplayObject.loaderInfo picks between the two kinds by
// the object's script root.
constexpr const char* kLoaderInfoTarget = "pennon_avm2_flash";
using pennon_display::Kind;

// The type is compared before the cast, so a receiver of another class gives null here and
// undefined in the getters.
const LoaderInfoData* data_of(Value self) {
    if (!self.is_object() || !is_loader_info(self.as_object().ptr.erase())) return nullptr;
    return &static_cast<const LoaderInfoData&>(*self.as_object().ptr);
}

Value unsigned_value(std::uint64_t v) {
    // Script's int is a signed 32-bit value, so larger counts become a Number: 2147483647 stays an
    // int and 2147483648 does not.
    return v <= 0x7FFFFFFFu ? Value::integer(static_cast<int32_t>(v)) : Value::number(static_cast<double>(v));
}

// The counts are gathered afresh on each call, so a caller that asks again sees how far the stream
// has come.
pennon_core::RootBytes root_bytes(pennon_core::UpdateContext& ctx) {
    pennon_core::RootBytes b;
    pennon_display::root_clip_bytes(ctx, b);
    return b;
}

avm2::Error not_loaded_error() { return avm2::Error::make(avm2::ErrorClass::Error, 2099, {}); }

template <Value (*F)(Context&, const LoaderInfoData&)>
Result<Value> getter(Context& cx, Value self, Args) {
    // F only runs with a checked record and returns a plain value. A property that can raise an
    // error of its own needs a full native, as get_content is.
    const LoaderInfoData* d = data_of(self);
    return d ? F(cx, *d) : Value::undefined();
}

// Getters that answer only once the movie has loaded.
template <Value (*F)(Context&, const LoaderInfoData&)>
Result<Value> loaded_getter(Context& cx, Value self, Args) {
    const LoaderInfoData* d = data_of(self);
    if (!d) return Value::undefined();
    // NotLoadedWithRoot is refused as well: a placeholder clip is not enough for these properties.
    // A receiver of the wrong class has already been answered with undefined and does not raise
    // the error.
    if (d->stream != LoaderStream::Loaded) return avm2::fail(not_loaded_error());
    return F(cx, *d);
}

// A loaded movie's URL is known once it has arrived: its own constructors
// read it before "init" exposes the content.
Value url(Context& cx, const LoaderInfoData& d) {
    if (!d.content_exposed && d.stream != LoaderStream::Loaded) return Value::null();
    return string_value(cx, std::string_view(d.movie->url));
}
Value loader_url(Context& cx, const LoaderInfoData& d) {
    // A movie that records no loader URL reports its own URL instead.
    return string_value(cx, std::string_view(d.movie->loader_url ? *d.movie->loader_url : d.movie->url));
}
Value swf_version(Context&, const LoaderInfoData& d) { return Value::integer(d.movie->version()); }
Value action_script_version(Context&, const LoaderInfoData& d) {
    // There are only two answers: every movie that is not ActionScript 3 reports 2.
    return Value::integer(d.movie->is_action_script_3() ? 3 : 2);
}
Value frame_rate(Context&, const LoaderInfoData& d) {
    // The rate is 8.8 fixed point, so a raw value of 6144 is 24 frames a second. The cast to
    // unsigned keeps a raw value with its top bit set from coming out negative.
    return Value::number(static_cast<std::uint16_t>(d.movie->header.header.frame_rate.raw) / 256.0);
}
Value width(Context&, const LoaderInfoData& d) {
    const auto& r = d.movie->header.header.stage_size;
    // The stage size is in twips, 20 to the pixel: an x range of 0 to 11000 gives 550. The first
    // operand is widened to double so that the subtraction cannot overflow an integer.
    return Value::number((static_cast<double>(r.x_max.value) - r.x_min.value) / swf::Twips::kTwipsPerPixel);
}
Value height(Context&, const LoaderInfoData& d) {
    const auto& r = d.movie->header.header.stage_size;
    return Value::number((static_cast<double>(r.y_max.value) - r.y_min.value) / swf::Twips::kTwipsPerPixel);
}
Value bytes_total(Context&, const LoaderInfoData& d) {
    // While loading, the placeholder clip already holds the arriving movie.
    if (d.stream == LoaderStream::NotLoadedWithRoot && d.root)
        return unsigned_value(d.root->base().movie->compressed_len);
    // In every other state the record's own movie counts; before a load starts that is the empty
    // one.
    return unsigned_value(d.movie->compressed_len);
}

// The loaded share of a clip's movie; a bitmap's is its whole file.
std::uint64_t object_loaded_bytes(const pennon_display::DisplayObject& o) {
    if (o.kind() == Kind::MovieClip) {
        const auto* c = pennon_timeline::clip_data(o);
        if (!c) return 0;
        const auto& movie = *o.base().movie;
        // Preload progress is tracked on the decompressed data, while script expects file bytes.
        // The three lengths let compressed_loaded_bytes convert one into the other.
        const pennon_timeline::MovieLengths m{movie.compressed_len,
                                              static_cast<std::uint64_t>(movie.header.uncompressed_len),
                                              movie.data ? movie.data->size() : 0};
        return pennon_timeline::compressed_loaded_bytes(*c->shared, o.base().has(pennon_display::flag::IS_ROOT), m);
    }
    if (o.kind() == Kind::Bitmap) return o.base().movie->compressed_len;
    // Other kinds of content have no measure of progress here and count as nothing loaded.
    return 0;
}

Value bytes_loaded(Context& cx, const LoaderInfoData& d) {
    // The root movie may still be streaming in, so its count comes from the player's progress and
    // not from the clip.
    if (d.root_movie) return unsigned_value(pennon_core::progress_bytes_loaded(root_bytes(update_context(cx))));
    // With no root to measure, a failed load reports the movie's full length, the same number
    // bytesTotal gives in that state. Any other load reports 0.
    if (d.stream == LoaderStream::NotLoaded || !d.root) return unsigned_value(d.errored ? d.movie->compressed_len : 0);
    return unsigned_value(object_loaded_bytes(*d.root));
}
Value content(Context& cx, const LoaderInfoData& d) {
    if (d.root_movie) return script_value(pennon_display::root_clip_timeline(update_context(cx)));
    // Content stays null until the init step has exposed it, even though the root is set as soon
    // as the movie arrives. An AVM1 button as root is never handed out.
    if (!d.content_exposed || !d.root || d.root->kind() == Kind::Avm1Button) return Value::null();
    return script_value(d.root);
}
Value content_type(Context& cx, const LoaderInfoData& d) {
    // The type is held back until init has fired, except for the root movie, which also skips its
    // stored type and always counts as a SWF.
    if (!d.init_fired && !d.root_movie) return Value::null();
    switch (d.root_movie ? LoadedContent::Swf : d.content_type) {
        case LoadedContent::Swf: return string_value(cx, std::string_view("application/x-shockwave-flash"));
        case LoadedContent::Jpeg: return string_value(cx, std::string_view("image/jpeg"));
        case LoadedContent::JpegXr: return string_value(cx, std::string_view("image/jpegxr"));
        case LoadedContent::Png: return string_value(cx, std::string_view("image/png"));
        case LoadedContent::Gif: return string_value(cx, std::string_view("image/gif"));
        case LoadedContent::None: break;
    }
    return Value::null();
}
Value loader(Context&, const LoaderInfoData& d) { return d.loader ? Value::object(*d.loader) : Value::null(); }
Value uncaught_error_events(Context&, const LoaderInfoData& d) { return d.uncaught_error_events; }
Value shared_events(Context&, const LoaderInfoData& d) { return d.shared_events; }
Value always_false(Context&, const LoaderInfoData&) { return Value::boolean(false); }

// The host of a URL; none when it does not parse. No host at all compares
// equal to no host.
std::optional<std::string> url_host(std::string_view text) {
    auto u = pennon_url::Url::parse(text);
    if (!u) return std::nullopt;
    return u->host().value_or("");
}

// The URLs of the movie a Loader sits in and of the movie it loaded; none
// for the root movie's LoaderInfo, an empty parent when the Loader is gone.
std::optional<std::pair<std::string, std::string>> parent_and_child(const LoaderInfoData& d) {
    if (!d.loader) return std::nullopt;
    // The parent is the movie that the Loader's display object belongs to, which need not be the
    // root movie when loaders are nested.
    const auto loader_object = display_object_of(Value::object(*d.loader));
    return std::pair(loader_object ? loader_object->base().movie->url : std::string(), d.movie->url);
}

bool same_host(std::string_view a, std::string_view b) {
    const auto x = url_host(a);
    const auto y = url_host(b);
    // Only the host counts; scheme, port and path play no part. Both URLs must parse, so two
    // identical texts that do not parse are still not the same host.
    return x && y && *x == *y;
}

Value same_domain(Context&, const LoaderInfoData& d) {
    const auto urls = parent_and_child(d);
    // Without a Loader there is no parent to compare with, and the answer is true.
    return Value::boolean(!urls || same_host(urls->first, urls->second));
}

// The parent lets the child in by its host or Security.allowDomain.
Value parent_allows_child(Context& cx, const LoaderInfoData& d) {
    const auto urls = parent_and_child(d);
    if (!urls) return Value::boolean(true);
    return Value::boolean(same_host(urls->first, urls->second) ||
                          pennon_core::granted_by(update_context(cx), urls->first, urls->second));
}

// A loaded movie lets its parent in the same way; a picture by its origin's
// policy file (LoaderContext.checkPolicyFile).
Value child_allows_parent(Context& cx, const LoaderInfoData& d) {
    const auto urls = parent_and_child(d);
    if (!urls) return Value::boolean(true);
    if (same_host(urls->first, urls->second)) return Value::boolean(true);
    auto& ctx = update_context(cx);
    // Version 0 marks a picture, which has no script to call allowDomain. Its pixel policy decides
    // instead.
    if (d.movie->version() == 0)
        return Value::boolean(pennon_core::pixel_access(ctx, urls->second) == pennon_core::PixelAccess::Readable);
    return Value::boolean(pennon_core::granted_by(ctx, urls->second, urls->first));
}

// A remote movie reads another origin's loaded movie (its content, its
// bytes) only where that movie let it in (Security.allowDomain); pictures are
// guarded where their pixels are read.
Result<void> check_movie_access(Context& cx, const LoaderInfoData& d, std::string_view what) {
    // Three cases need no grant: the root movie itself, a picture, and a movie with no URL to
    // judge by.
    if (d.root_movie || d.movie->version() == 0 || d.movie->url.empty()) return {};
    const std::string reader = calling_movie_url(cx);
    // The check is made for the movie whose code is calling, which need not be the one that
    // started the load.
    if (pennon_core::content_granted(update_context(cx), d.movie->url, reader)) return {};
    return avm2::fail(avm2::Error::make(
        avm2::ErrorClass::SecurityError, 2121,
        {pennon_wstr::WString::from_utf8(what).as_wstr(), pennon_wstr::WString::from_utf8(reader).as_wstr(),
         pennon_wstr::WString::from_utf8(d.movie->url).as_wstr()}));
}

Result<Value> get_content(Context& cx, Value self, Args) {
    const LoaderInfoData* d = data_of(self);
    if (!d) return Value::undefined();
    const Value found = content(cx, *d);
    // The access check only runs once there is content to protect. A script polling before init
    // therefore gets null and not a SecurityError.
    if (found.is_object()) PENNON_TRY_VOID(check_movie_access(cx, *d, "LoaderInfo.content"));
    return found;
}

// A new plain object each time: one String property per parameter, later
// pairs of a name overwriting earlier ones.
Result<Value> get_parameters(Context& cx, Value self, Args) {
    const LoaderInfoData* d = data_of(self);
    if (!d) return Value::undefined();
    auto made = avm2::construct_class(*cx.machine, avm2::ClassObject{cx.object_class_object}, {});
    if (!made) return made;
    // The properties go into the public namespace with an empty name, where ordinary script access
    // finds them.
    const avm2::Namespace ns = avm2::Namespace::make_public(cx.mc(), cx.strings.intern_wstr(pennon_wstr::WStr()),
                                                            avm2::ApiVersion::AllVersions);
    // Pairs are set in their stored order, which is why the last one wins: a=1 followed by a=2
    // leaves a as "2". The first property that cannot be set ends the call with its error.
    for (const auto& [name, value] : d->movie->parameters) {
        const auto key = cx.strings.intern_wstr(pennon_wstr::WString::from_utf8(name));
        PENNON_TRY_VOID(avm2::set_property_value(*cx.machine, *made, avm2::Multiname::plain(ns, key),
                                                 string_value(cx, std::string_view(value))));
    }
    return made;
}

// The movie rebuilt as an uncompressed SWF file: its header, then its
// decompressed body from where the header's End tag would sit.
Result<Value> get_bytes(Context& cx, Value self, Args) {
    const LoaderInfoData* d = data_of(self);
    if (!d) return Value::undefined();
    // Before any load there are no bytes and the answer is null, but after a failed load it is an
    // empty ByteArray. Neither holds movie data, so both return ahead of the access check.
    if (d->stream == LoaderStream::NotLoaded && !d->root_movie) {
        if (!d->errored) return Value::null();
        return construct_system(cx, avm2::SystemClass::flash_utils_ByteArray, {});
    }
    PENNON_TRY_VOID(check_movie_access(cx, *d, "LoaderInfo.bytes"));
    auto made = construct_system(cx, avm2::SystemClass::flash_utils_ByteArray, {});
    if (!made) return made;
    const auto& movie = *d->movie;
    if (!movie.data || movie.data->empty()) return made;
    // For a picture the call is recorded as a stub, and then the bytes are built in the same way
    // as for a movie.
    if (d->root && d->root->kind() == Kind::Bitmap)
        update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter("flash.display.LoaderInfo", "bytes"));
    swf::Header header = movie.header.header;
    // The body appended below is already decompressed, so the header must say so, or a reader
    // would try to inflate it.
    header.compression = swf::Compression::None;
    swf::write::VectorSink sink;
    if (auto w = swf::write::write_swf(header, sink); !w) return Value::null();
    std::vector<std::uint8_t> out = std::move(sink.data);
    // The End tag is two bytes and must go, or a reader would stop there before reaching the body.
    // The size test keeps the unsigned subtraction from wrapping when fewer than two bytes were
    // written.
    out.resize(out.size() >= 2 ? out.size() - 2 : 0);
    // The sum is made in 64 bits so that a total too large for the file's 32-bit length field is
    // noticed and does not wrap.
    const std::uint64_t total = std::uint64_t{out.size()} + movie.data->size();
    if (total > 0xFFFFFFFFull) return avm2::fail(avm2::Error::make(avm2::ErrorClass::EOFError, 2030, {}));
    out.insert(out.end(), movie.data->begin(), movie.data->end());
    // The length that write_swf stored covered the header alone. Bytes 4 to 7 now receive the full
    // length, lowest byte first: a total of 300 is written as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(total >> (8 * i));
    const avm2::Object o = made->as_object();
    auto storage = avm2::byte_array_data_mut(cx.mc(), o).storage.borrow_mut();
    storage->clear();
    PENNON_TRY_VOID(storage->write_bytes(out));
    // Script starts reading at the file signature, with the big-endian order a new ByteArray has.
    storage->set_position(0);
    storage->set_endian(avm2::Endian::Big);
    return made;
}

Result<Value> get_application_domain(Context& cx, Value self, Args) {
    const LoaderInfoData* d = data_of(self);
    if (!d) return Value::undefined();
    // Unlike the loaded_getter properties, this one answers null before the movie has loaded and
    // raises no error.
    if (d->stream != LoaderStream::Loaded) return Value::null();
    const avm2::ClassObject cls = cx.system_classes.get(avm2::SystemClass::flash_system_ApplicationDomain);
    // Each read wraps the movie's domain in a new object, so two reads give two ApplicationDomain
    // objects over the same domain.
    const auto o = pennon_gc::Gc<avm2::PayloadObjectData<avm2::DomainPayload>>::make(
        cx.mc(), avm2::base_parts(cls), avm2::DomainPayload{player_machine(cx).domain_of_movie(d->movie.gc())});
    return Value::object(avm2::Object{avm2::ObjectKind::DomainObject, o});
}

// The LoaderInfo of the object's script root (the stage's own for the
// stage): the stage's or a root-movie clip's; the Loader's for the content of
// a Loader; null otherwise.
Result<Value> get_loader_info(Context& cx, Value self, Args) {
    auto d = receiver(self);
    if (!d) return Value::undefined();
    // The stage is no movie's root clip, yet holds the root movie's LoaderInfo.
    auto root = d->kind() == pennon_display::Kind::Stage ? std::optional(*d) : api::script_root(*d);
    if (!root) return Value::null();
    auto& ctx = update_context(cx);
    // A clip counts as the root movie's when its movie is the root movie, so the test is on the
    // movie and not on the clip's place in the tree.
    const bool root_movie =
        root->kind() == pennon_display::Kind::Stage ||
        (root->kind() == pennon_display::Kind::MovieClip && root->base().movie == ctx.root.root_movie);
    if (!root_movie) {
        const auto parent = root->base().parent;
        // Only a script root that sits directly in a LoaderDisplay has a Loader's LoaderInfo; one
        // with another parent, or none, gives null.
        if (parent && parent->kind() == Kind::LoaderDisplay)
            if (const auto li = loader_info_of_loader_display(cx, *parent)) return Value::object(*li);
        return Value::null();
    }
    auto li = root_loader_info(ctx, cx);
    return li ? Value::object(*li) : Value::null();
}

}  // namespace

bool is_loader_info(pennon_gc::GcErased e) noexcept {
    // The object's type descriptor is compared by address, so an empty pointer gives false and no
    // class lookup is needed. The unchecked downcasts in this code rely on this test, or on a
    // caller that already holds a LoaderInfo.
    return e && e.header()->type == &pennon_gc::type_info_of<LoaderInfoData>;
}

pennon_common::tag_utils::SwfMovie empty_loader_movie(pennon_core::UpdateContext& ctx) {
    const auto& root = ctx.root.root_movie;
    // The empty movie borrows the root movie's version and URL; with no root movie it is version
    // 10 without a URL. Every call makes a new movie, so two callers never share one.
    auto data = pennon_common::tag_utils::SwfMovieData::empty(root.gc() ? root->version() : 10,
                                                              root.gc() ? std::optional(root->url) : std::nullopt);
    return pennon_common::tag_utils::SwfMovie::make(ctx.mc, std::move(data));
}

avm2::Result<avm2::Object> loader_info_not_yet_loaded(avm2::Context& cx, pennon_common::tag_utils::SwfMovie movie,
                                                      std::optional<avm2::Object> loader,
                                                      std::optional<pennon_display::DisplayObject> root,
                                                      bool root_movie) {
    avm2::Avm2& m = *cx.machine;
    auto cls = PENNON_TRY(avm2::class_object_of(m, builtin_class(cx, "flash.display.LoaderInfo")));
    // Both dispatchers are made before the record, so a failure leaves no half-built LoaderInfo
    // behind. They have the same type, so passing them in the wrong order below would still
    // compile.
    auto shared = PENNON_TRY(construct_system(cx, avm2::SystemClass::flash_events_EventDispatcher, {}));
    auto uncaught = PENNON_TRY(construct_system(cx, avm2::SystemClass::flash_events_UncaughtErrorEvents, {}));
    const auto data = pennon_gc::Gc<LoaderInfoData>::make(cx.mc(), avm2::base_parts(cls), movie, uncaught, shared);
    auto& w = data.write(cx.mc());
    w.loader = loader;
    w.root = root;
    w.root_movie = root_movie;
    // The state follows from whether a root was given. Callers whose movie is already there, such
    // as root_loader_info, move it on to Loaded themselves.
    w.stream = root ? LoaderStream::NotLoadedWithRoot : LoaderStream::NotLoaded;
    return avm2::Object{avm2::ObjectKind::LoaderInfoObject, data};
}

std::optional<avm2::Object> root_loader_info(pennon_core::UpdateContext& ctx, avm2::Context& cx) {
    auto stage = pennon_display::stage_record(ctx);
    if (!stage || !ctx.root.root_movie.gc()) return std::nullopt;
    // The stage record keeps the first one made, so the root movie's loaderInfo is the same object
    // on every read and keeps its listeners.
    if (stage->loader_info) return object_from_erased(*stage->loader_info);
    auto made = loader_info_not_yet_loaded(cx, ctx.root.root_movie, std::nullopt,
                                           pennon_display::root_clip_timeline(ctx), true);
    // The optional result cannot carry the error, so it is logged and the caller sees none.
    // Nothing has been stored on the stage, so the next call tries again.
    if (!made) {
        PENNON_ERROR(kLoaderInfoTarget, "Could not make the root movie's LoaderInfo: {}",
                     avm2::describe_error(*cx.machine, made.error()));
        return std::nullopt;
    }
    // The root movie is there from the start.
    auto& w = made->ptr.erase().downcast_unchecked<LoaderInfoData>().write(cx.mc());
    w.stream = LoaderStream::Loaded;
    w.content_exposed = true;
    w.content_type = LoadedContent::Swf;
    // It is stored only after its state is complete, so a later call that finds it on the stage
    // sees a Loaded record.
    stage.write(ctx.mc).loader_info = made->ptr.erase();
    return *made;
}

bool fire_root_init_and_complete(pennon_core::UpdateContext& ctx, avm2::Avm2& m, avm2::Object loader_info) {
    // An object of another class is refused here, because the downcast on the next line does not
    // check.
    if (!is_loader_info(loader_info.ptr.erase())) return false;
    const auto data = loader_info.ptr.erase().downcast_unchecked<LoaderInfoData>();
    if (!data->root_movie) return fire_loader_init_and_complete(ctx, m, loader_info);
    avm2::LoaderInfoEvents s;
    s.init_event_fired = data->init_fired;
    s.complete_event_fired = data->complete_fired;
    s.loaded = true;
    s.compressed_length = data->movie->compressed_len;
    // The root movie came from a file or a fetch that has already answered.
    s.suppress_http_status = true;
    // The event code can ask whether bytes are still arriving, and the counts are read again each
    // time. The lambda holds ctx by reference, so it must not outlive this call.
    s.root_streaming = [&] {
        const auto b = root_bytes(ctx);
        return b.loaded < b.total;
    };
    // Flags first: the listeners may run a frame of their own.
    const bool init_now = !s.init_event_fired;
    // The record is marked as fired while s still holds the old value. The event code therefore
    // sends init this time, and a nested frame that reads the record does not send it twice.
    if (init_now) data.write(m.cx.mc()).init_fired = true;
    const bool done = avm2::fire_init_and_complete_events(m, loader_info, s);
    // The event code reports through s whether complete has gone out. Until then the flag stays
    // clear, and a later call can still send it.
    if (s.complete_event_fired) data.write(m.cx.mc()).complete_fired = true;
    return done;
}

bool fire_loader_init_and_complete(pennon_core::UpdateContext&, avm2::Avm2& m, avm2::Object loader_info) {
    const auto data = loader_info.ptr.erase().downcast_unchecked<LoaderInfoData>();
    // The placeholder clip takes part in frames before anything arrived.
    if (data->stream != LoaderStream::Loaded) return false;
    avm2::LoaderInfoEvents s;
    s.init_event_fired = data->init_fired;
    s.complete_event_fired = data->complete_fired;
    s.loaded = true;
    s.has_loader = true;
    // The event code gets the length in compressed bytes, the unit that bytesTotal uses too.
    s.compressed_length = data->movie->compressed_len;
    // File and byte loads have no HTTP answer to report.
    s.suppress_http_status = data->http_status == 0;
    s.http_status = data->http_status;
    {
        auto& w = data.write(m.cx.mc());
        // Content is exposed before the listeners run, so an init listener reads the loaded object
        // from content and a real contentType. The copy in s was taken earlier and still says that
        // init is due.
        w.init_fired = true;
        w.content_exposed = true;
    }
    const bool done = avm2::fire_init_and_complete_events(m, loader_info, s);
    if (s.complete_event_fired) data.write(m.cx.mc()).complete_fired = true;
    return done;
}

void loader_content_arrived(pennon_core::UpdateContext& ctx, avm2::Context& cx, avm2::Object loader_info,
                            std::optional<pennon_display::DisplayObject> content, std::uint8_t content_type,
                            std::uint16_t status) {
    const auto data = loader_info.ptr.erase().downcast_unchecked<LoaderInfoData>();
    // The root movie's record is already Loaded and is not filled by a load, so such a call
    // changes nothing.
    if (data->root_movie) return;
    auto& w = data.write(cx.mc());
    w.http_status = status;
    // The code is checked before the cast: anything above 4, such as 7, becomes None, and
    // contentType is then null.
    w.content_type = content_type <= 4 ? static_cast<LoadedContent>(content_type) : LoadedContent::None;
    // The status and type are recorded even for a failure. The movie, root and stream then stay as
    // they were, so the record does not become Loaded and sends no init or complete.
    if (!content) {
        w.errored = true;
        return;
    }
    // Movie, root and state change together, before the content is put on the display list, so
    // code reached from there already finds a Loaded record.
    w.movie = content->base().movie;
    w.root = *content;
    w.stream = LoaderStream::Loaded;
    const auto loader = data->loader ? display_object_of(Value::object(*data->loader)) : std::nullopt;
    // With the Loader's display object gone, the record is still filled in but there is nowhere to
    // show the content.
    if (!loader || loader->kind() != Kind::LoaderDisplay) return;
    // Content that already sits in this Loader is left alone: it is not inserted again and its
    // first frame is not run here.
    if (content->base().parent && *content->base().parent == *loader) return;
    pennon_display::insert_at_index(ctx, *loader, *content, 0);
    // Pictures have no frames to run, and a clip that already has its script object needs no first
    // frame to set up its class.
    if (content->kind() != Kind::MovieClip || pennon_display::avm2_object(*content)) return;
    // A movie's first frame runs now (its ABC and symbol classes), so the
    // next frame constructs its root as its own class.
    pennon_display::enter_frame(ctx, *content);
    // The clip's frame has just run, so this flag keeps the next pass from running it a second
    // time. The flag set upwards marks its ancestors as having work below them, so that the pass
    // still comes down to the clip.
    content->base_mut().flags |= pennon_display::flag::SKIP_NEXT_ENTER_FRAME;
    pennon_display::set_flag_upwards(*content, pennon_display::flag::HAS_ENTER_WORK);
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// This property belongs to DisplayObject but is bound here, because its answer is built from the
// LoaderInfo lookups above.
const NativeMethod flash_display_DisplayObject::get_loaderInfo = &get_loader_info;
const NativeMethod flash_display_LoaderInfo::get_url = &getter<&url>;
// The choice of wrapper decides what script sees before the load is done: a loaded_getter property
// raises error 2099, while a getter property answers with whatever is known so far.
const NativeMethod flash_display_LoaderInfo::get_width = &loaded_getter<&width>;
const NativeMethod flash_display_LoaderInfo::get_height = &loaded_getter<&height>;
const NativeMethod flash_display_LoaderInfo::get_frameRate = &loaded_getter<&frame_rate>;
const NativeMethod flash_display_LoaderInfo::get_bytesLoaded = &getter<&bytes_loaded>;
const NativeMethod flash_display_LoaderInfo::get_bytesTotal = &getter<&bytes_total>;
const NativeMethod flash_display_LoaderInfo::get_content = &pennon_avm2_flash::get_content;
const NativeMethod flash_display_LoaderInfo::get_loader = &getter<&loader>;
const NativeMethod flash_display_LoaderInfo::get_parameters = &pennon_avm2_flash::get_parameters;
const NativeMethod flash_display_LoaderInfo::get_swfVersion = &loaded_getter<&swf_version>;
const NativeMethod flash_display_LoaderInfo::get_actionScriptVersion = &loaded_getter<&action_script_version>;
const NativeMethod flash_display_LoaderInfo::get_uncaughtErrorEvents = &getter<&uncaught_error_events>;
const NativeMethod flash_display_LoaderInfo::get_contentType = &getter<&content_type>;
const NativeMethod flash_display_LoaderInfo::get_loaderURL = &getter<&loader_url>;
const NativeMethod flash_display_LoaderInfo::get_sharedEvents = &getter<&shared_events>;
const NativeMethod flash_display_LoaderInfo::get_isURLInaccessible = &getter<&always_false>;
const NativeMethod flash_display_LoaderInfo::get_sameDomain = &loaded_getter<&same_domain>;
const NativeMethod flash_display_LoaderInfo::get_parentAllowsChild = &loaded_getter<&parent_allows_child>;
const NativeMethod flash_display_LoaderInfo::get_childAllowsParent = &loaded_getter<&child_allows_parent>;
const NativeMethod flash_display_LoaderInfo::bytesNative = &get_bytes;
const NativeMethod flash_display_LoaderInfo::domainNative = &get_application_domain;
}  // namespace pennon_core::avm2::natives
