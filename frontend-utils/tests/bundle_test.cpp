/*
 * Opens bundles from folders and ZIP archives and checks what comes out: the manifest's values,
 * the warnings, the bytes of the content, or the exact text of the error. A test lays out its
 * files in the fixture's temporary directory, hands a path to `Bundle::from_path`, then reads
 * through `source`. `read_content` starts from the bundle's content folder and `read_file` from
 * its root, so the expected paths differ between the two. ZIP cases need python3 and the
 * make_zip.py script on hand.
 */
#include "frontend-utils/bundle.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "base/switches.hpp"

namespace bundle_test {

using namespace pennon_frontend;
namespace fs = std::filesystem;

namespace {

// A manifest that opens without a warning. Tests compare against its name, URL and quality, so a
// change here has to be carried into their expectations.
constexpr const char* manifest =
    "[bundle]\nname = \"Demo\"\nurl = \"file:///movie.swf\"\n[player]\nquality = \"low\"\n";

// Gives a test its own directory, with helpers that fill it with plain files or archives.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of one
        // another's files.
        dir_ = fs::temp_directory_path() / fmt::format("pennon-bundle-{}-{}", ::getpid(),
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before `TearDown` may have left a directory whose process id has come
        // round again; stale files would change what a bundle holds.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void write(const fs::path& p, std::string_view bytes) {
        fs::create_directories(p.parent_path());
        // Binary mode keeps the bytes as given, and an existing file is replaced. The temporary
        // stream closes at the end of the statement, so the file is complete before the bundle is
        // opened.
        std::ofstream(p, std::ios::binary) << bytes;
    }

    // A ZIP made by Python's zipfile from make_zip.py's entry specs.
    fs::path make_zip(const std::string& file, const std::vector<std::string>& specs) {
        fs::path out = dir_ / file;
        std::string cmd = fmt::format("python3 '{}/frontend-utils/tests/make_zip.py' '{}'", source_dir(), out.string());
        // Single quotes carry a manifest's line breaks and double quotes through the shell
        // unchanged. A spec must therefore hold no single quote itself.
        for (const auto& s : specs) cmd += fmt::format(" '{}'", s);
        // An ASSERT can't be used here: it returns without a value, which doesn't compile in a
        // function that returns a path.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out;
    }

    // Without the switch the script is looked up from the current directory, so the tests then
    // have to run from the source root.
    static std::string source_dir() {
        const char* d = pennon::read_switch("PENNON_SOURCE_DIR");
        return d ? d : ".";
    }

    static std::string text(const std::vector<std::byte>& b) {
        return {reinterpret_cast<const char*>(b.data()), b.size()};
    }

    fs::path dir_;
};

TEST_F(BundleTest, FolderBundleOpensAndReadsItsMovie) {
    write(dir_ / "b/pennon-bundle.toml", manifest);
    write(dir_ / "b/content/movie.swf", "FWS movie");
    // The folder and the manifest inside it are two ways to name the same bundle.
    for (const fs::path& p : {dir_ / "b", dir_ / "b/pennon-bundle.toml"}) {
        auto b = Bundle::from_path(p);
        ASSERT_TRUE(b) << b.error().display();
        EXPECT_FALSE(b->source.is_zip());
        EXPECT_EQ(b->information.name, "Demo");
        EXPECT_EQ(b->information.url.href(), "file:///movie.swf");
        EXPECT_EQ(b->information.player.quality, pennon_core::StageQuality::Low);
        EXPECT_TRUE(b->warnings.empty());
        for (const char* path : {"movie.swf", "/movie.swf"}) {
            auto bytes = b->source.read_content(path);
            ASSERT_TRUE(bytes) << path;
            EXPECT_EQ(text(*bytes), "FWS movie");
        }
    }
}

TEST_F(BundleTest, ZipBundleOpensAndReadsItsMovie) {
    // The third entry would land on content/movie.swf if its dots were resolved. Reading "FWS
    // zipped" and not "dotted" shows that it doesn't shadow the plain entry.
    auto pnb = make_zip("demo.pnb", {std::string("pennon-bundle.toml=") + manifest, "content/movie.swf=FWS zipped",
                                     "content/a/../movie.swf=dotted"});
    auto b = Bundle::from_path(pnb);
    ASSERT_TRUE(b) << b.error().display();
    EXPECT_TRUE(b->source.is_zip());
    EXPECT_EQ(b->information.name, "Demo");
    for (const char* path : {"movie.swf", "/movie.swf"}) {
        auto bytes = b->source.read_content(path);
        ASSERT_TRUE(bytes) << path;
        EXPECT_EQ(text(*bytes), "FWS zipped");
    }
    EXPECT_EQ(b->source.read_content("missing.swf").error(), std::errc::no_such_file_or_directory);
    // Entry names are never resolved; one that climbs is refused outright.
    EXPECT_EQ(b->source.read_content("a/../movie.swf").error(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(b->source.read_file("content/../pennon-bundle.toml").error(), std::errc::no_such_file_or_directory);
}

TEST_F(BundleTest, ZipBombsAreRefusedWithoutInflatingThem) {
    // 513 MiB declared honestly is refused before inflating; 16 MiB behind a
    // header claiming one byte stops at its first chunk as a damaged entry.
    auto pnb = make_zip("bomb.pnb", {std::string("pennon-bundle.toml=") + manifest,
                                     "content/honest.swf@zeros:537919488", "content/liar.swf@lie:16777216"});
    // The archive itself is under 2 MiB although one entry unpacks to 537919488 bytes (513 ×
    // 1048576), so the refusal below can't come from the size of the file on disk.
    EXPECT_LT(fs::file_size(pnb), 2u << 20);
    auto b = Bundle::from_path(pnb);
    // Oversized and damaged entries don't stop the bundle from opening; they fail when they are
    // read.
    ASSERT_TRUE(b) << b.error().display();
    EXPECT_EQ(b->source.read_content("honest.swf").error(), std::errc::file_too_large);
    EXPECT_EQ(b->source.read_content("liar.swf").error(), std::errc::io_error);
    // The manifest, small and honest, still reads.
    EXPECT_TRUE(b->source.read_file("pennon-bundle.toml"));
}

TEST_F(BundleTest, FolderReadsStayInsideTheContentFolder) {
    write(dir_ / "b/pennon-bundle.toml", manifest);
    write(dir_ / "b/content/movie.swf", "m");
    write(dir_ / "b/secret.txt", "s");
    write(dir_ / "outside.txt", "o");
    fs::create_symlink(dir_ / "outside.txt", dir_ / "b/content/link.swf");
    auto b = Bundle::from_path(dir_ / "b");
    ASSERT_TRUE(b);
    // secret.txt exists one level above content, so its error comes from leaving the folder, not
    // from absence. link.swf has a harmless name but a target outside. Both give the same error as
    // missing.swf.
    for (const char* path : {"../secret.txt", "a/../../secret.txt", "//etc/passwd", "link.swf", "missing.swf"})
        EXPECT_EQ(b->source.read_content(path).error(), std::errc::no_such_file_or_directory) << path;
    EXPECT_EQ(b->source.read_file("../outside.txt").error(), std::errc::no_such_file_or_directory);
}

TEST_F(BundleTest, ManifestLinkedFromOutsideIsMissing) {
    write(dir_ / "real.toml", manifest);
    fs::create_directories(dir_ / "b/content");
    // The manifest's text is valid; its real location alone makes the bundle count as having none.
    fs::create_symlink(dir_ / "real.toml", dir_ / "b/pennon-bundle.toml");
    auto b = Bundle::from_path(dir_ / "b");
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error().display(), "Missing or corrupt pennon-bundle.toml");
}

TEST_F(BundleTest, OpeningErrors) {
    write(dir_ / "plain/movie.swf", "m");
    // The extension is matched by case: movie.PNB is an unknown source like movie.swf, while
    // broken.pnb gets as far as the ZIP reader.
    write(dir_ / "movie.PNB", "x");
    write(dir_ / "movie.swf", "x");
    write(dir_ / "broken.pnb", "not a zip");
    auto no_manifest = make_zip("empty.pnb", {"content/movie.swf=m"});
    const struct {
        fs::path path;
        const char* error;
    } cases[] = {
        {dir_ / "nothing", "Bundle does not exist"},
        {dir_ / "plain", "Invalid bundle source: Unknown bundle source"},
        {dir_ / "movie.PNB", "Invalid bundle source: Unknown bundle source"},
        {dir_ / "movie.swf", "Invalid bundle source: Unknown bundle source"},
        {dir_ / "broken.pnb", "Invalid bundle source: Invalid or corrupt archive: Not a zip archive"},
        {no_manifest, "Missing or corrupt pennon-bundle.toml"},
    };
    for (const auto& c : cases) {
        auto b = Bundle::from_path(c.path);
        ASSERT_FALSE(b) << c.path;
        EXPECT_EQ(b.error().display(), c.error) << c.path;
    }
}

TEST_F(BundleTest, ManifestErrors) {
    // An empty name is accepted: the fourth case fails on its URL, which has no scheme, and the
    // fifth opens. Bytes that aren't UTF-8 are reported as a corrupt manifest, not as bad TOML.
    const struct {
        std::string manifest;
        const char* error;  // none: it opens
    } cases[] = {
        {"[bundle\n", "Invalid pennon-bundle.toml: File is not valid TOML"},
        {"bundle = \"x\"", "Invalid pennon-bundle.toml: Invalid or missing [bundle] section"},
        {"bundle = { name = 3, url = \"x\" }", "Invalid pennon-bundle.toml: Invalid or missing bundle.name"},
        {"[bundle]\nname = \"\"\nurl = \"movie.swf\"", "Invalid pennon-bundle.toml: Invalid or missing bundle.url"},
        {"bundle = { name = \"\", url = \"https://example.org/m.swf\" }", nullptr},
        {"\xff\xfe", "Missing or corrupt pennon-bundle.toml"},
    };
    for (const auto& c : cases) {
        // Overwrites the previous case's manifest in the same folder.
        write(dir_ / "b/pennon-bundle.toml", c.manifest);
        auto b = Bundle::from_path(dir_ / "b");
        if (c.error) {
            ASSERT_FALSE(b) << c.manifest;
            EXPECT_EQ(b.error().display(), c.error) << c.manifest;
        } else {
            EXPECT_TRUE(b) << c.manifest;
        }
    }
}

TEST_F(BundleTest, PlayerThatIsNotATableWarns) {
    // `player` has to stand before the [bundle] header, since TOML would otherwise read it as a
    // key of that table.
    write(dir_ / "b/pennon-bundle.toml", "player = 3\n[bundle]\nname = \"n\"\nurl = \"file:///m.swf\"\n");
    auto b = Bundle::from_path(dir_ / "b");
    ASSERT_TRUE(b);
    ASSERT_EQ(b->warnings.size(), 1u);
    EXPECT_EQ(b->warnings[0].display(), "Invalid player: expected table but found integer");
    // The bad value is dropped with a warning and leaves the quality unset; the bundle still
    // opens.
    EXPECT_FALSE(b->information.player.quality);
}

}  // namespace
}  // namespace bundle_test
