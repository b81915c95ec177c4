// Preload of the tags that carry no character: labels and scenes, ABC and
// symbol classes, exports and imports (with the import-cycle refusal), JPEG
// tables and the silent ADPCM stream test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/define_target.hpp"
#include "core/timeline/exports_imports.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_env.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "gc/arena.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"
#include "wstr/utf8.hpp"

namespace pennon_timeline::preload_tags_test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using pennon::testing::LogLines;

namespace code {
// Tag codes as they stand in the file. The ABC test compares stored entries with the bare numbers
// 82 and 72, which are DoAbc2 and DoAbc here.
constexpr std::uint16_t JpegTables = 8, SoundStreamHead = 18, SoundStreamBlock = 19, FrameLabel = 43, ExportAssets = 56,
                        ImportAssets = 57, ImportAssets2 = 71, DoAbc = 72, SymbolClass = 76, DoAbc2 = 82,
                        SceneData = 86;
}

// Little builders of tag bodies.
struct Body {
    Bytes b;
    // The appending methods return the body itself, so a whole tag can be written as one chain.
    Body& u8(std::uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // SWF stores integers low byte first: 512 becomes 0x00, 0x02.
    Body& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8)); }
    // Strings end with a zero byte, which is added here.
    Body& str(std::string_view s) {
        b.insert(b.end(), s.begin(), s.end());
        return u8(0);
    }
    // Adds no terminator, which suits raw payloads and lets a test write a name that runs off the
    // end of its tag.
    Body& bytes(std::string_view s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

Body exports(std::vector<std::pair<std::uint16_t, std::string>> list) {
    Body b;
    // The count comes from the list, so it agrees with the entries; tests that need a damaged body
    // write or cut it themselves.
    b.u16(static_cast<std::uint16_t>(list.size()));
    for (auto& [id, name] : list) b.u16(id).str(name);
    return b;
}

Body imports(std::string_view url, std::vector<std::pair<std::uint16_t, std::string>> list, bool v2 = false) {
    Body b;
    b.str(url);
    // The second form of the tag has two extra bytes between the URL and the count.
    if (v2) b.u8(1).u8(0);
    b.u16(static_cast<std::uint16_t>(list.size()));
    for (auto& [id, name] : list) b.u16(id).str(name);
    return b;
}

std::string utf8(const WString& w) { return pennon_wstr::WStrToUtf8(w.as_wstr()).to_utf8_lossy().into_string(); }

// One headless player for every movie of a test, so that imports find their
// importer's library; nothing collects garbage here.
pennon_core::SharedPlayer& test_player() {
    // A static local is built at first use and lives until the process ends, so tests run in one
    // process share this player. Their movies stay apart because a library is looked up by movie.
    static auto player = pennon_timeline::install_timelines(pennon_core::PlayerBuilder()).build();
    return *player;
}

template <class F>
void in_player(F&& fn) {
    // The context is valid just for the callback, so anything that needs it is done inside and
    // results are copied out. The fake loader merely records requests during a preload, so loading
    // another movie happens after this call has returned and does not nest.
    test_player().player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) { fn(ctx); });
}

// A movie whose tag data is exactly `tags`, with its root definition.
struct Movie {
    pennon_common::tag_utils::SwfMovieData data;
    std::shared_ptr<MovieClipShared> root;
    PreloadEnv env;
    pennon_common::tag_utils::SwfMovie movie;

    explicit Movie(const swfbuild::TagStream& tags, bool as3 = false, std::string url = "http://a.test/a.swf",
                   std::uint16_t frames = 1) {
        swf::SwfBuf buf;
        // The version is 10 for both machines, so the attribute bit below is what tells an
        // ActionScript 3 movie from an AVM1 one.
        buf.header.header.version = 10;
        buf.header.header.num_frames = frames;
        if (as3) buf.header.file_attributes.bits = swf::FileAttributes::IS_ACTION_SCRIPT_3;
        buf.data = tags.data();
        // The length in a SWF header also counts the 8 bytes of signature, version and length that
        // stand before the compressed part.
        buf.header.uncompressed_len = static_cast<std::int32_t>(buf.data.size() + 8);
        data = pennon_common::tag_utils::SwfMovieData::from_swf_buf(std::move(buf), 0, std::move(url), std::nullopt);
        root = make_shared_for_movie(data);
        in_player(
            [&](pennon_core::UpdateContext& ctx) { movie = pennon_common::tag_utils::SwfMovie::make(ctx.mc, data); });
        // The environment points into this very object. A copied or moved Movie would still refer
        // to the old one's data, which is why movies that outlive a scope are held by unique_ptr.
        env.movie = &data;
    }
    // Runs one slice with no limit on its budget and tells whether the timeline is complete. False
    // is normal after an import tag, which ends the slice, and a later call goes on from there.
    bool preload() {
        bool done = false;
        in_player([&](pennon_core::UpdateContext& ctx) {
            DefineTarget target{ctx, movie, pennon_library::Library(ctx).library_for_movie_mut(movie)};
            env.define = &target;
            auto budget = ExecutionBudget::unlimited();
            done = preload_timeline(*root, budget, 0, &env);
            // The target lives on the callback's stack, so the pointer to it is cleared before it
            // goes out of scope.
            env.define = nullptr;
        });
        return done;
    }
    pennon_gc::Gc<pennon_library::MovieLibrary> library() const {
        pennon_gc::Gc<pennon_library::MovieLibrary> out;
        in_player(
            [&](pennon_core::UpdateContext& ctx) { out = pennon_library::Library(ctx).library_for_movie_mut(movie); });
        return out;
    }
    // Gives the definition shared by the clips of that id, or null when the id is unknown or
    // belongs to something other than a movie clip. Comparing two results tells whether two
    // libraries hold the same definition.
    std::shared_ptr<MovieClipShared> sprite(std::uint16_t id) const {
        const auto* c = library()->character_by_id(id);
        auto* s = c ? std::get_if<pennon_display::character::MovieClip>(c) : nullptr;
        return s ? clip_data(s->object)->shared : nullptr;
    }
};

// An empty one-frame sprite.
swfbuild::TagStream& sprite(swfbuild::TagStream& s, std::uint16_t id) {
    // A sprite has a tag stream of its own, with its own End tag, nested in the outer one.
    swfbuild::TagStream inner;
    inner.show_frame().end();
    return s.define_sprite(id, inner);
}

TEST(PreloadTags, FrameLabelsAreLoweredOnlyOutsideActionScript3) {
    for (bool as3 : {false, true}) {
        swfbuild::TagStream tags;
        // The label follows two ShowFrame tags, so it belongs to frame 3; label frames count from
        // 1.
        tags.show_frame().show_frame().frame_label("Intro").show_frame().end();
        Movie m(tags, as3);
        EXPECT_TRUE(m.preload());
        ASSERT_EQ(m.root->frame_labels.size(), 1u);
        const std::string want = as3 ? "Intro" : "intro";
        EXPECT_EQ(m.root->frame_labels[0].first, 3);
        EXPECT_EQ(utf8(m.root->frame_labels[0].second), want);
        // The lookup by name uses the same form as the list, so in an AVM1 movie its key is the
        // lowered name.
        EXPECT_EQ(m.root->labels_by_name.at(WString::from_utf8(want)), 3);
    }
}

TEST(PreloadTags, DuplicatedLabelKeepsTheFirstFrameAndWarnsOnce) {
    LogLines log("pennon_timeline::preload");
    swfbuild::TagStream tags;
    // The label stands on frames 2 and 5. The list keeps both entries in order, while the lookup
    // by name keeps frame 2, so a jump to the label does not shift when a duplicate turns up.
    tags.show_frame().frame_label("a").show_frame().show_frame().show_frame().frame_label("a").show_frame().end();
    Movie m(tags);
    m.preload();
    ASSERT_EQ(m.root->frame_labels.size(), 2u);
    EXPECT_EQ(m.root->frame_labels[1].first, 5);
    EXPECT_EQ(m.root->labels_by_name.at(WString::from_utf8("a")), 2);
    EXPECT_EQ(log.starting("Movie clip 0: Duplicated frame label").size(), 1u);
}

// Counts and frame numbers are variable-length integers in this tag. A single byte is a complete
// one below 128, so the values here have to stay under that.
Body scene_data(std::vector<std::pair<std::uint8_t, std::string>> scenes,
                std::vector<std::pair<std::uint8_t, std::string>> labels) {
    Body b;
    b.u8(static_cast<std::uint8_t>(scenes.size()));
    for (auto& [f, n] : scenes) b.u8(f).str(n);
    b.u8(static_cast<std::uint8_t>(labels.size()));
    for (auto& [f, n] : labels) b.u8(f).str(n);
    return b;
}

TEST(PreloadTags, ScenesInStartOrderAndLaterFrameLabelsIgnored) {
    swfbuild::TagStream tags;
    // Frames in the record count from 0 and the scenes are given out of order. Offsets 0 and 10
    // become starts 1 and 11, and the label at 4 lands on frame 5.
    tags.raw(code::SceneData, scene_data({{10, "Second"}, {0, "First"}}, {{4, "Five"}}).b)
        .frame_label("late")
        .show_frame()
        .end();
    Movie m(tags, false, "http://a.test/a.swf", 30);
    // The last scene has no successor to end it, so its length comes from the total: 30 - 10 = 20.
    // The first runs up to the second, giving 10.
    m.root->total_frames = 30;
    m.preload();
    ASSERT_EQ(m.root->scenes.size(), 2u);
    EXPECT_EQ(utf8(m.root->scenes[0].name), "First");
    EXPECT_EQ(m.root->scenes[0].start, 1);
    EXPECT_EQ(m.root->scenes[0].length, 10);
    EXPECT_EQ(utf8(m.root->scenes[1].name), "Second");
    EXPECT_EQ(m.root->scenes[1].start, 11);
    EXPECT_EQ(m.root->scenes[1].length, 20);
    // The record's label, never lowered; the FrameLabel after the scenes is ignored.
    ASSERT_EQ(m.root->frame_labels.size(), 1u);
    EXPECT_EQ(m.root->frame_labels[0].first, 5);
    EXPECT_EQ(utf8(m.root->frame_labels[0].second), "Five");

    // Without scenes, FrameLabel still counts.
    swfbuild::TagStream none;
    // A record with no scenes does not switch off the FrameLabel tags that follow it.
    none.raw(code::SceneData, scene_data({}, {}).b).frame_label("kept").show_frame().end();
    Movie n(none);
    n.preload();
    EXPECT_EQ(n.root->frame_labels.size(), 1u);
}

TEST(PreloadTags, AbcIsFiledUnderItsFrameOnlyInActionScript3) {
    swfbuild::TagStream tags;
    // The key is the number of ShowFrame tags read before the ABC tag, so it counts from 0, unlike
    // label frames: the first block is filed under 0 and the second under 2.
    tags.raw(code::DoAbc2, Body().bytes("abc0").b)
        .show_frame()
        .show_frame()
        .raw(code::DoAbc, Body().bytes("abc2").b)
        .show_frame()
        .end();
    Movie m(tags, true);
    m.preload();
    ASSERT_EQ(m.root->abc_by_frame.size(), 2u);
    ASSERT_EQ(m.root->abc_by_frame.at(0).abc.size(), 1u);
    // An entry pairs the tag code with a slice of the body. The code is kept because the two ABC
    // tags have different layouts.
    EXPECT_EQ(m.root->abc_by_frame.at(0).abc[0].first, 82);
    EXPECT_EQ(m.root->abc_by_frame.at(0).abc[0].second.len(), 4u);
    EXPECT_EQ(m.root->abc_by_frame.at(2).abc[0].first, 72);

    LogLines log("pennon_timeline::preload");
    // The same tags without the ActionScript 3 flag: the blocks are dropped with one warning for
    // each tag.
    Movie avm1(tags, false);
    avm1.preload();
    EXPECT_TRUE(avm1.root->abc_by_frame.empty());
    EXPECT_EQ(log.starting("DoABC2 tag in AVM1 movie").size(), 1u);
    EXPECT_EQ(log.starting("DoABC tag in AVM1 movie").size(), 1u);
}

TEST(PreloadTags, SymbolClassKeepsWhatWasReadBeforeAShortfall) {
    Body b;
    // The count promises three entries, but the second name has no terminator and the third entry
    // is absent. Reading fails in the second, and the first must survive.
    b.u16(3).u16(1).str("First").u16(2).bytes("NoNul");
    swfbuild::TagStream tags;
    tags.raw(code::SymbolClass, b.b).show_frame().end();
    Movie m(tags, true);
    m.preload();
    const auto& symbols = m.root->abc_by_frame.at(0).symbols;
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].first, "First");
    EXPECT_EQ(symbols[0].second, 1);
}

TEST(PreloadTags, ExportNamesAClipDefinitionButNotAShape) {
    LogLines log("pennon_timeline::preload");
    swfbuild::TagStream tags;
    sprite(tags, 5);
    // The shape gets id 6, and id 9 in the export list is left undefined.
    swfbuild::ShapeBuilder s(1, 6);
    s.bounds({0, 20, 0, 20});
    tags.define_shape(s)
        .raw(code::ExportAssets, exports({{5, "Clip"}, {6, "Shape"}, {9, "Missing"}}).b)
        .show_frame()
        .end();
    Movie m(tags);
    m.preload();
    EXPECT_EQ(m.sprite(5)->export_name, "Clip");
    // The name was exported as "Shape", so this also shows that lookup ignores case in an AVM1
    // movie.
    auto shape = m.library()->character_by_export_name(WString::from_utf8("SHAPE"));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->first, 6);
    // An export of an unknown id is logged and leaves no name behind.
    EXPECT_FALSE(m.library()->character_by_export_name(WString::from_utf8("Missing")));
    EXPECT_EQ(log.starting("Export asset: Missing (ID: 9) not found in library").size(), 1u);
}

// Records the loads asked for; the test plays the loading code.
struct FakeLoader final : AssetLoader {
    std::vector<AssetImport> requests;
    // Nothing is loaded here. A test decides when the load finishes by calling complete().
    void load_asset_movie(AssetImport request) override { requests.push_back(std::move(request)); }

    // The loading code's part for the request: the movie's root definition
    // with its importer, preloaded, and the importing timeline released.
    std::unique_ptr<Movie> complete(std::size_t i, const swfbuild::TagStream& tags) {
        auto r = requests.at(i);  // a copy: the movie's own imports add requests
        auto m = std::make_unique<Movie>(tags, false, r.url);
        // The importer has to be set before the preload, which uses it to pass exports between the
        // two movies and to detect import cycles.
        m->root->importer = r.importer;
        // Imports made by the loaded movie go to the same list, so a chain can be followed by
        // index.
        m->env.loader = this;
        // An import tag ends its slice even when it loads nothing.
        while (!m->preload() && !m->root->import_pending) {}
        // Released last, once the loaded movie is done or waits for an import of its own; until
        // then the importing timeline reads no tags.
        r.waiting->import_pending = false;
        return m;
    }
};

TEST(PreloadTags, ImportStopsPreloadUntilTheLoaderIsDone) {
    FakeLoader loader;
    swfbuild::TagStream tags;
    // "Dup" is listed for ids 41 and 42. The later entry replaces the earlier one, so the name
    // maps to 42.
    tags.raw(code::ImportAssets2, imports("lib.swf", {{40, "Btn"}, {41, "Dup"}, {42, "Dup"}}, true).b)
        .show_frame()
        .end();
    Movie a(tags);
    a.env.loader = &loader;
    EXPECT_FALSE(a.preload());
    EXPECT_TRUE(a.root->import_pending);
    ASSERT_EQ(loader.requests.size(), 1u);
    // The relative name was resolved against the importing movie's own URL.
    EXPECT_EQ(loader.requests[0].url, "http://a.test/lib.swf");
    EXPECT_EQ(a.library()->imported_id(WString::from_utf8("Btn")).value(), 40);
    EXPECT_EQ(a.library()->imported_id(WString::from_utf8("Dup")).value(), 42);
    // Waiting reads nothing.
    EXPECT_FALSE(a.preload());
    // The ShowFrame stands after the import tag, so no frame has been counted yet.
    EXPECT_EQ(a.root->frames_loaded(), 0);

    // The imported movie exports Btn as 5: the importer gets it as 40.
    swfbuild::TagStream lib;
    sprite(lib, 5);
    lib.raw(code::ExportAssets, exports({{5, "Btn"}}).b).show_frame().end();
    auto b = loader.complete(0, lib);
    ASSERT_NE(a.library()->character_by_id(40), nullptr);
    // Both libraries refer to one shared definition, under id 40 here and id 5 there; it is not
    // copied.
    EXPECT_EQ(
        clip_data(std::get<pennon_display::character::MovieClip>(*a.library()->character_by_id(40)).object)->shared,
        b->sprite(5));
    EXPECT_TRUE(a.library()->character_by_export_name(WString::from_utf8("Btn")));
    // With the wait released, the preload goes on after the import tag and reaches the end.
    EXPECT_TRUE(a.preload());
    EXPECT_EQ(a.root->frames_loaded(), 1);
}

TEST(PreloadTags, ImportsThatLoadNothing) {
    LogLines log("pennon_timeline::imports");
    FakeLoader loader;
    // Empty URL: nothing recorded, no load; ImportAssets (v1) with count 0 still loads.
    swfbuild::TagStream empty_url;
    empty_url.raw(code::ImportAssets, imports("", {{1, "a"}, {2, "b"}, {3, "c"}}).b).show_frame().end();
    Movie m(empty_url);
    m.env.loader = &loader;
    EXPECT_FALSE(m.preload()) << "the slice ends after the import tag";
    EXPECT_FALSE(m.root->import_pending);
    EXPECT_TRUE(m.preload());
    EXPECT_TRUE(m.library()->imported_name_count() == 0);
    EXPECT_TRUE(loader.requests.empty());

    // No names are asked for, yet the movie is still requested and the timeline waits for it.
    swfbuild::TagStream none;
    none.raw(code::ImportAssets, imports("x.swf", {}).b).show_frame().end();
    Movie n(none);
    n.env.loader = &loader;
    EXPECT_FALSE(n.preload());
    EXPECT_TRUE(n.root->import_pending);
    EXPECT_EQ(loader.requests.size(), 1u);

    // A body cut inside its asset list fails as a tag error, records nothing.
    Body cut = imports("y.swf", {{1, "a"}});
    // Removes the terminator of the last name, so the list ends in the middle of a string.
    cut.b.pop_back();
    swfbuild::TagStream bad;
    bad.raw(code::ImportAssets, cut.b).show_frame().end();
    Movie c(bad);
    c.env.loader = &loader;
    // A failed import tag does not end the slice, so a single call finishes, unlike the empty URL
    // above, which took two.
    EXPECT_TRUE(c.preload());
    EXPECT_TRUE(c.library()->imported_name_count() == 0);
    // The one request is still that of the movie before.
    EXPECT_EQ(loader.requests.size(), 1u);
}

// A imports B, B imports A back: the second import is refused, and B
// completes; chains of importers stop at eight movies.
TEST(PreloadTags, ImportCyclesAndLongChainsAreRefused) {
    LogLines log("pennon_timeline::imports");
    FakeLoader loader;
    swfbuild::TagStream a_tags;
    a_tags.raw(code::ImportAssets, imports("b.swf", {{40, "Btn"}}).b).show_frame().end();
    Movie a(a_tags, false, "http://h.test/a.swf");
    a.env.loader = &loader;
    EXPECT_FALSE(a.preload());

    swfbuild::TagStream b_tags;
    b_tags.raw(code::ImportAssets, imports("a.swf", {{7, "Back"}}).b).show_frame().end();
    // The loaded movie takes its URL and importer from the request. Its own import points back at
    // that importer, so the refusal adds no request and leaves nothing to wait for.
    auto b = loader.complete(0, b_tags);
    EXPECT_EQ(loader.requests.size(), 1u) << "no second fetch of a.swf";
    EXPECT_TRUE(b->root->preload_done());
    EXPECT_FALSE(b->root->import_pending);
    EXPECT_EQ(
        log.starting("Refused asset import from http://h.test/a.swf: that movie is already importing this one").size(),
        1u);

    // m0 imports m1 imports m2 ...: the eighth movie's import is refused.
    FakeLoader chain;
    auto next = [](int i) {
        swfbuild::TagStream t;
        t.raw(code::ImportAssets, imports("m" + std::to_string(i + 1) + ".swf", {}).b).show_frame().end();
        return t;
    };
    Movie m0(next(0), false, "http://h.test/m0.swf");
    m0.env.loader = &chain;
    m0.preload();
    std::vector<std::unique_ptr<Movie>> movies;
    // Each pass loads movie i from request i - 1, which should add request i + 1. Loading m7 in
    // pass 7 asks for m8 and is refused, so the list stays at 7 and the loop ends before pass 8.
    for (int i = 1; i < 10 && chain.requests.size() == static_cast<std::size_t>(i); ++i)
        movies.push_back(chain.complete(static_cast<std::size_t>(i - 1), next(i)));
    // The first movie was never requested, so a chain of eight movies makes seven requests.
    EXPECT_EQ(chain.requests.size(), kMaxImportChain - 1) << "m0 to m7 loaded, m8 not";
    EXPECT_EQ(log.starting("Refused asset import from http://h.test/m8.swf: more than 8 movies").size(), 1u);
}

TEST(PreloadTags, ImportedMovieTakesTheImportersExportsUnlessItHasTheId) {
    FakeLoader loader;
    swfbuild::TagStream a_tags;
    sprite(a_tags, 7);
    sprite(a_tags, 8);
    // The exports stand before the import tag, so both names are known by the time the preload
    // stops to wait and the other movie is loaded.
    a_tags.raw(code::ExportAssets, exports({{7, "Seven"}, {8, "Eight"}}).b)
        .raw(code::ImportAssets, imports("b.swf", {}).b)
        .show_frame()
        .end();
    Movie a(a_tags);
    a.env.loader = &loader;
    a.preload();

    swfbuild::TagStream b_tags;
    sprite(b_tags, 7);
    b_tags.show_frame().end();
    // Definitions flow from importer to imported movie here, the reverse of the test with "Btn".
    // An id the imported movie defines itself blocks both the definition and its name.
    auto b = loader.complete(0, b_tags);
    // B's own 7 stays, and "Seven" is not added; 8 comes with its name.
    EXPECT_NE(b->sprite(7), a.sprite(7));
    EXPECT_FALSE(b->library()->character_by_export_name(WString::from_utf8("Seven")));
    EXPECT_EQ(b->sprite(8), a.sprite(8));
    EXPECT_TRUE(b->library()->character_by_export_name(WString::from_utf8("Eight")));
}

TEST(PreloadTags, InitActionsOfAMovieImportedByActionScript3OnlyWarn) {
    LogLines log("pennon_timeline::preload");
    swfbuild::TagStream tags;
    tags.do_init_action(3, Bytes{0x07, 0x00}).show_frame().end();
    Movie m(tags);
    auto importer = std::make_shared<Importer>();
    importer->url = "http://a.test/as3.swf";
    // The movie itself is not flagged as ActionScript 3; the flag of its importer is what makes
    // the init actions warn. The importer is filled in by hand, so no load is needed.
    importer->as3_flag = true;
    m.root->importer = importer;
    m.preload();
    EXPECT_EQ(log.starting("DoInitAction tag in AVM2 movie").size(), 1u);
}

TEST(PreloadTags, SecondJpegTablesOnlyWarns) {
    LogLines log("pennon_core::library");
    swfbuild::TagStream tags;
    // The empty table counts for nothing: it neither takes the place of the first real one nor
    // causes a warning. The second tag is kept, and the third is dropped with the single warning.
    tags.raw(code::JpegTables, Bytes{})
        .raw(code::JpegTables, Bytes{0xFF, 0xD8, 0xFF, 0xD9})
        .raw(code::JpegTables, Bytes{0xFF, 0xD8, 0x01, 0xFF, 0xD9})
        .show_frame()
        .end();
    Movie m(tags);
    m.preload();
    ASSERT_TRUE(m.library()->jpeg_tables());
    EXPECT_EQ(*m.library()->jpeg_tables(), (Bytes{0xFF, 0xD8, 0xFF, 0xD9}));
    EXPECT_EQ(log.starting("SWF contains multiple JPEGTables tags").size(), 1u);
}

// SoundStreamHead: ADPCM, 5.5 kHz, 16-bit mono for stream and playback.
Body adpcm_head() { return Body().u8(0x02).u8(0x12).u16(512); }

TEST(PreloadTags, SilentShortHeaderAdpcmBlockMutesTheStream) {
    // 5-bit ADPCM blocks: a first sample of 0, step index 0 and all-zero
    // codes decode to silence; a first sample that is not 0 is heard.
    Bytes silent(40, 0x00);
    // The top two bits give the code size less two, so 3 means 5-bit codes. The next 16 bits are
    // the first sample, and they stay 0.
    silent[0] = 0xC0;
    Bytes loud = silent;
    // Byte 1 lies inside the first sample's bits, so this one change makes the block audible.
    loud[1] = 0x10;

    // The cases mark the edges of the check. It looks at the first 16 blocks, so silence in the
    // 16th mutes the stream and in the 17th it goes unseen.
    struct Case {
        const char* name;
        std::size_t loud_blocks;  // blocks before the silent one
        bool long_header;
        bool muted;
    };
    for (const Case& c : {Case{"first silent", 0, false, true}, Case{"silent 16th", 15, false, true},
                          Case{"silent 17th never examined", 16, false, false}, Case{"long header", 0, true, false}}) {
        LogLines log("pennon_timeline::preload");
        swfbuild::TagStream tags;
        tags.raw(code::SoundStreamHead, adpcm_head().b);
        for (std::size_t i = 0; i < c.loud_blocks; ++i) tags.raw(code::SoundStreamBlock, loud);
        // The last argument forces the long form of the tag header. The block is just as silent,
        // but with that header it does not mute the stream.
        tags.raw(code::SoundStreamBlock, silent, c.long_header).show_frame().end();
        Movie m(tags);
        m.preload();
        EXPECT_EQ(m.root->stream_sound_muted, c.muted) << c.name;
        EXPECT_EQ(log.starting("Stream sound of clip 0 not played").size(), c.muted ? 1u : 0u) << c.name;
    }
}

}  // namespace
}  // namespace pennon_timeline::preload_tags_test
