#pragma once
// Exports and imports between movies: ExportAssets names in a movie's
// library, ImportAssets starting the load of another movie (through the asset
// loader the loading code provides), and an imported movie taking the exports
// of the movie that imported it.
#include <cstdint>
#include <memory>
#include <string>

#include "core/timeline/movie_clip.hpp"
#include "gc/gc.hpp"

namespace pennon_library {
class MovieLibrary;
}

namespace pennon_timeline {

// The movie whose ImportAssets caused a movie to be loaded.
struct Importer {
    // Its root definition (library, and its own importer further up).
    std::weak_ptr<MovieClipShared> root;
    std::string url;
    // Its header's ActionScript 3 flag (the flag alone).
    bool as3_flag = false;
};

// One import to load: the URL resolved against the importing movie's URL,
// and the importer the loaded movie's root definition is to get.
struct AssetImport {
    std::string url;
    std::shared_ptr<const Importer> importer;
    // The definition whose preload waits (`import_pending`) until the loader
    // has handled the movie and clears it.
    std::shared_ptr<MovieClipShared> waiting;
};

// What importing asks of the loading code: fetch the movie later (not inside
// this call), make its root definition with `importer` set, preload it, then
// clear `waiting->import_pending`.
class AssetLoader {
public:
    virtual ~AssetLoader() = default;
    virtual void load_asset_movie(AssetImport request) = 0;
};

// The player's asset loader: the loading code installs it; without one an
// import loads nothing. It is given the update the import was read in.
using AssetMovieLoad = void (*)(pennon_core::UpdateContext& ctx, AssetImport request);
void set_asset_movie_load(AssetMovieLoad load);
AssetMovieLoad asset_movie_load();

// An AssetLoader that hands requests to the installed asset loader.
class InstalledAssetLoader final : public AssetLoader {
public:
    explicit InstalledAssetLoader(pennon_core::UpdateContext& ctx) : ctx_(ctx) {}
    void load_asset_movie(AssetImport request) override;

private:
    pennon_core::UpdateContext& ctx_;
};

// Importer chains longer than this are refused (each link is one movie
// loaded by another's ImportAssets).
inline constexpr std::size_t kMaxImportChain = 8;

struct PreloadEnv;
struct DefineTarget;

// ExportAssets of one pair: records the name and, for a clip, its export name.
void register_export(pennon_gc::Mutation& mc, pennon_gc::Gc<pennon_library::MovieLibrary> library, std::uint16_t id,
                     const WString& name);

// ImportAssets (version 1) or ImportAssets2 (2) of the timeline `shared`
// preloaded under `env`, its names recorded in `define`'s library. Fails
// only on a body too short for its fields.
std::expected<void, swf::Error> import_assets(MovieClipShared& shared, const PreloadEnv& env, DefineTarget* define,
                                              swf::read::Reader& body, std::uint8_t version);

// Gives the movie of `shared` (its library in `define`) the exports of the
// movie that imported it.
void import_exports_of_importer(MovieClipShared& shared, DefineTarget* define);

}  // namespace pennon_timeline
