// ExportAssets names, ImportAssets loads and the exports an imported movie
// takes from its importer.
#include "core/timeline/exports_imports.hpp"

#include <algorithm>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "base/try.hpp"
#include "core/library/library.hpp"
#include "core/player/player_settings.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/swf_str_decode.hpp"
#include "core/timeline/define_target.hpp"
#include "core/timeline/preload_env.hpp"
#include "gc/arena.hpp"
#include "swf/read.hpp"
#include "swf/types/text.hpp"
#include "url/url.hpp"
#include "wstr/utf8.hpp"

namespace pennon_timeline {
namespace {

constexpr const char* kExportsImportsTarget = "pennon_timeline::imports";
// The player's networking access mode that forbids every load.
constexpr std::uint8_t kNetworkingNone = 2;

// The conversion is lossy, so the result serves for log lines, URLs and a clip's `export_name`,
// while the library is given the wide string itself.
std::string utf8(const WString& w) { return pennon_wstr::WStrToUtf8(w.as_wstr()).to_utf8_lossy().into_string(); }

// The decoder answers with either a view or a string of its own. Both end as an owning WString, so
// a name can be kept after the tag has been read.
WString decode(pennon_wstr::Bytes bytes, pennon_common::tag_utils::Encoding enc) {
    auto d = pennon_core::decode_swf_str(bytes, enc);
    if (auto* w = std::get_if<pennon_wstr::WStr>(&d)) return WString::from_wstr(*w);
    return std::get<WString>(std::move(d));
}

// The root definition of the movie `shared` belongs to.
std::shared_ptr<MovieClipShared> root_of(MovieClipShared& shared, const PreloadEnv& env) {
    // A clip in the environment supplies the root, which can differ from `shared` when a nested
    // timeline is being read. Without one `shared` counts as its own root. The result can be null,
    // so callers test it.
    if (env.clip)
        if (const auto* d = clip_data(*env.clip)) return d->shared;
    return shared.weak_from_this().lock();
}

// An unparsable base is left out and `url` has to parse alone; if that fails too, the text comes
// back as written. So `lib.swf` with an empty base stays `lib.swf`.
std::string resolve(const std::string& url, const std::string& base_url) {
    auto base = pennon_url::Url::parse(base_url);
    auto resolved = pennon_url::Url::parse(url, base ? &*base : nullptr);
    return resolved ? resolved->href() : url;
}

// The movies from this one up through its importers, by URL.
std::vector<std::string> importer_chain(const std::string& own_url, std::shared_ptr<const Importer> link) {
    std::vector<std::string> chain{own_url};
    // A link that points back into the chain cannot lengthen it for ever.
    while (link && chain.size() <= kMaxImportChain) {
        chain.push_back(link->url);
        // The link to an importer is weak: once that definition is gone the chain ends here, and
        // movies further up are not listed.
        auto up = link->root.lock();
        link = up ? up->importer : nullptr;
    }
    return chain;
}

}  // namespace

namespace {
AssetMovieLoad g_asset_movie_load = nullptr;
}

void set_asset_movie_load(AssetMovieLoad load) { g_asset_movie_load = load; }
AssetMovieLoad asset_movie_load() { return g_asset_movie_load; }

void InstalledAssetLoader::load_asset_movie(AssetImport request) {
    if (g_asset_movie_load) g_asset_movie_load(ctx_, std::move(request));
}

void register_export(pennon_gc::Mutation& mc, pennon_gc::Gc<pennon_library::MovieLibrary> library, std::uint16_t id,
                     const WString& name) {
    // This call comes before the character check, so it is made for an unknown ID as well; the
    // early return only skips the clip's export name.
    library.write(mc).register_export(id, name);
    const auto* c = library->character_by_id(id);
    if (!c) {
        PENNON_WARN(kExportsImportsTarget, "Can't register export {}: Character ID {} doesn't exist", utf8(name), id);
        return;
    }
    // The name goes on the definition the clip shares with its instances, and a later export of
    // the same clip replaces it.
    if (const auto* clip = std::get_if<pennon_display::character::MovieClip>(c))
        clip_data(clip->object)->shared->export_name = utf8(name);
}

// Refusals are logged and reported as success, so preloading goes on with the next tag. Only a
// failed read of the tag body is passed to the caller as an error.
std::expected<void, swf::Error> import_assets(MovieClipShared& shared, const PreloadEnv& env, DefineTarget* define,
                                              swf::read::Reader& body, std::uint8_t version) {
    auto tag = PENNON_TRY(body.read_import_assets(version));
    auto url_w = decode(tag.url.bytes(), pennon_common::tag_utils::Encoding::Utf8);
    if (url_w.as_wstr().is_empty()) return {};
    const std::string url = utf8(url_w);
    if (env.ctx && env.ctx->settings.networking_access == kNetworkingNone) {
        PENNON_WARN(kExportsImportsTarget, "Blocked asset import from {} because allowNetworking is set to none", url);
        return {};
    }

    // A movie importing itself, or one of the movies that imported it, would
    // start loads without end; so would a chain that never closes.
    auto root = root_of(shared, env);
    const std::string own_url = env.movie ? env.movie->url : std::string();
    const std::string target = resolve(url, own_url);
    auto chain = importer_chain(own_url, root ? root->importer : nullptr);
    // The comparison is of whole URL strings. Two spellings of one movie's URL count as different
    // movies, and then the length limit below is what ends the loop.
    if (std::find(chain.begin(), chain.end(), target) != chain.end()) {
        PENNON_WARN(kExportsImportsTarget, "Refused asset import from {}: that movie is already importing this one",
                    target);
        return {};
    }
    // The count includes this movie. With a limit of 8, a movie with six importers above it (7
    // entries) may still import, and one with seven (8 entries) may not.
    if (chain.size() >= kMaxImportChain) {
        PENNON_WARN(kExportsImportsTarget, "Refused asset import from {}: more than {} movies importing each other",
                    target, kMaxImportChain);
        return {};
    }

    // Names depend on the file's version, 5 reading as Windows-1252 and 6 as UTF-8, whereas the
    // URL above is read as UTF-8 in both.
    const auto enc = body.version() >= 6 ? pennon_common::tag_utils::Encoding::Utf8
                                         : pennon_common::tag_utils::Encoding::Windows1252;
    for (const auto& asset : tag.imports) {
        auto name = decode(asset.name.bytes(), enc);
        PENNON_DEBUG(kExportsImportsTarget, "Importing asset: {} (ID: {})", utf8(name), asset.id);
        // Names are recorded before the loader is looked for, so the library has them even when
        // nothing gets loaded.
        if (define) define->library.write(define->ctx.mc).set_imported_name(name, asset.id);
    }

    if (!env.loader) {
        PENNON_WARN(kExportsImportsTarget, "Asset import from {} not loaded: no asset loader", target);
        return {};
    }
    auto importer = std::make_shared<Importer>();
    importer->root = root;
    importer->url = own_url;
    importer->as3_flag =
        env.movie && env.movie->header.file_attributes.contains(swf::FileAttributes::IS_ACTION_SCRIPT_3);
    // The request must share ownership of the waiting definition; one that no shared pointer holds
    // cannot wait, and its import ends here.
    auto waiting = shared.weak_from_this().lock();
    if (!waiting) return {};
    env.loader->load_asset_movie(AssetImport{target, std::move(importer), waiting});
    // The loader must not finish inside the call above: a flag it cleared there would be set again
    // here and stay set.
    shared.import_pending = true;
    return {};
}

void import_exports_of_importer(MovieClipShared& shared, DefineTarget* define) {
    if (!shared.importer || !define) return;
    auto importer_root = shared.importer->root.lock();
    if (!importer_root) return;
    auto from = pennon_library::Library(define->ctx).library_for_data(importer_root->swf.entire_data);
    auto to = define->library;
    if (!from || *from == to) return;
    // By name; a later entry of the same name replaces an earlier one.
    std::unordered_map<WString, std::pair<std::uint16_t, pennon_display::Character>> exports;
    // The entries are copied out first, so reading the importer's library is over before this
    // movie's library is opened for writing.
    for (const auto& [name, id] : (*from)->exports()) {
        // The export table only names ids that have characters.
        if (const auto* c = (*from)->character_by_id(id)) exports.insert_or_assign(name, std::pair{id, *c});
    }
    auto& lib = to.write(define->ctx.mc);
    for (auto& [name, entry] : exports) {
        // A character this movie already has under the ID stays, and the importer's name for that
        // ID is not registered either.
        if (lib.character_by_id(entry.first)) continue;
        lib.register_character(entry.first, entry.second);
        lib.register_export(entry.first, name);
    }
}

}  // namespace pennon_timeline
