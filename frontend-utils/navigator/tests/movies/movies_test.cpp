// Movies played by the headless harness with the network navigator: child
// movies and pictures loaded into a clip over HTTP and HTTPS draw what the
// same files draw when loaded from disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "core/display/ops.hpp"
#include "core/loading/movie_load.hpp"
#include "core/loading/player_loads.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"
#include "frontend-utils/navigator/tests/test_server.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_navigator::movies_test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using pennon_display::DisplayObject;

void write(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A white stage with nothing on it.
Bytes host() {
    swfbuild::MovieBuilder m(8);
    m.stage(160, 120).frame_rate(5).background({255, 255, 255, 255});
    m.show_frame().end();
    return m.build();
}

// One frame: a red box and a translucent blue one over it.
Bytes child() {
    swfbuild::MovieBuilder m(8);
    m.stage(160, 120).frame_rate(5).background({255, 255, 255, 255});
    // The blue has alpha 200 of 255, so where it covers the red the result depends on blending as
    // well as on position.
    const std::pair<std::uint16_t, swfbuild::Rgba> shapes[] = {{1, {220, 30, 30, 255}}, {2, {30, 60, 220, 200}}};
    for (const auto& [id, colour] : shapes) {
        swfbuild::ShapeBuilder s(3, id);
        s.bounds({0, 600, 0, 600});
        const auto fill = s.fill(swfbuild::Fill::solid(colour));
        // The line_to arguments are steps from the current point, not positions: the four add up
        // to zero, so the path closes where it began. Shape lengths are in twips, 20 to a pixel,
        // which makes each box 30 by 30 pixels.
        s.move_to(0, 0).fill1(fill).line_to(600, 0).line_to(0, 600).line_to(-600, 0).line_to(0, -600);
        m.define_shape(s);
    }
    swfbuild::Place red;
    red.depth = 1;
    red.id = 1;
    // In pixels the red box starts at (10, 15) and the blue at (25, 25), so they overlap from x 25
    // to 40 and y 25 to 45.
    red.matrix = swfbuild::Matrix::translate(200, 300);
    swfbuild::Place blue;
    blue.depth = 2;
    blue.id = 2;
    blue.matrix = swfbuild::Matrix::translate(500, 500);
    m.place(red).place(blue).show_frame();
    m.end();
    return m.build();
}

// Each test gets a directory and a server of its own, and each picture_of call opens a new player,
// so no picture carries state over from the one before.
class Movies : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/navigator-movies-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        write(dir_ / "host.swf", host());
        write(dir_ / "child.swf", child());
        const std::string convert = "convert -size 40x30 xc:'#22aa44' '" + (dir_ / "green.png").string() + "'";
        // Needs ImageMagick's convert on the path. A failure here leaves SetUp before the server
        // exists; the test body is then skipped, but TearDown still runs.
        ASSERT_EQ(std::system(convert.c_str()), 0);
        server_ = std::make_unique<testing::TestServer>(dir_);
    }
    void TearDown() override {
        // The server goes first, since it serves out of the directory removed next.
        server_.reset();
        fs::remove_all(dir_);
    }

    // The stage after `url` was loaded into a clip of the host and a frame ran.
    std::vector<std::uint8_t> picture_of(const std::string& url,
                                         const std::function<void(NavigatorSettings&)>& adjust = {}) {
        // Declared before the player so that it is destroyed after it: the player's navigator is
        // made from this fixture.
        testing::Fixture f;
        pennon_loading::testing::HeadlessOptions o;
        o.url = "file://" + (dir_ / "host.swf").string();
        NavigatorSettings s;
        s.base_url = *pennon_url::Url::parse("file://" + dir_.string() + "/");
        s.extra_ca_file = server_->ca_file();
        // Runs after the defaults are set, so a test can override them. The check matters because
        // calling an empty std::function throws.
        if (adjust) adjust(s);
        auto content = std::make_shared<pennon_frontend::PlayingContent>(
            pennon_frontend::PlayingMovie{*pennon_url::Url::parse(*o.url), dir_});
        o.navigator = [&] { return f.make(s, content); };
        auto opened = pennon_loading::testing::Headless::open(o);
        EXPECT_TRUE(opened) << opened.error();
        // EXPECT_TRUE does not leave the function, so the empty picture returned here stands for a
        // movie that did not open.
        if (!opened) return {};
        auto& h = **opened;
        auto& shared = *h.shared();
        std::optional<pennon::Future<pennon_core::LoadResult>> load;
        {
            // Held only while the clip is made and its load started; the block ends before the
            // executor runs the load.
            std::lock_guard lock(shared.mutex);
            shared.player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
                auto root = *pennon_display::root_clip_timeline(ctx);
                auto clip = pennon_timeline::new_movie_clip(ctx, root.base().movie);
                pennon_display::replace_at_depth(ctx, root, clip, 1);
                pennon_timeline::post_instantiation(ctx, clip, true, false);
                load = pennon_loading::load_movie_into_clip(
                    ctx, clip, pennon_core::Request::get(url), std::nullopt,
                    pennon_loading::LoaderVmData(pennon_loading::Avm1LoaderData{root, std::nullopt}));
            });
        }
        // Two questions in one value: the optional is filled once the load has ended, and the
        // LoadResult inside says whether it succeeded. After a timeout the optional is empty, so
        // it is tested before being dereferenced.
        auto result = std::make_shared<std::optional<pennon_core::LoadResult>>();
        f.ex.spawn(testing::store_into(std::move(*load), result));
        EXPECT_TRUE(f.ex.run_until([&] { return result->has_value(); }, std::chrono::seconds(120)));
        EXPECT_TRUE(result->has_value() && **result) << url;
        h.step();
        f.ex.run_until_idle();
        h.step();
        return h.render();
    }

    fs::path dir_;
    std::unique_ptr<testing::TestServer> server_;
};

TEST_F(Movies, ChildMoviesAndPicturesOverHttpAndHttpsDrawAsFromDisk) {
    // The host loaded into its own clip adds nothing visible, which gives the picture to expect
    // when a load draws nothing.
    const auto blank = picture_of("file://" + (dir_ / "host.swf").string());
    for (const char* name : {"child.swf", "green.png"}) {
        const auto from_disk = picture_of("file://" + (dir_ / name).string());
        // Without this, runs that all failed to open would compare equal, empty against empty.
        ASSERT_FALSE(from_disk.empty());
        EXPECT_NE(from_disk, blank) << name << " draws something";
        EXPECT_EQ(picture_of(server_->http(std::string("/files/") + name)), from_disk) << name << " over HTTP";
        EXPECT_EQ(picture_of(server_->https(std::string("/files/") + name)), from_disk) << name << " over HTTPS";
    }
    // One request over HTTP and one over HTTPS; the load from disk does not reach the server.
    EXPECT_EQ(server_->requests("/files/child.swf").size(), 2u);
}

TEST_F(Movies, ThroughTheProxyAndUpgradedToHttps) {
    const auto from_disk = picture_of("file://" + (dir_ / "child.swf").string());
    const std::string https = server_->https("/files/child.swf");
    const std::string plain = "http" + https.substr(5);  // the HTTPS server's port, named as http
    EXPECT_EQ(picture_of(plain, [](NavigatorSettings& s) { s.upgrade_to_https = true; }), from_disk)
        << "upgrade-to-https";
    EXPECT_EQ(picture_of(https, [&](NavigatorSettings& s) { s.proxy = *pennon_url::Url::parse(server_->proxy()); }),
              from_disk)
        << "through the CONNECT proxy";
    // A matching picture alone would not show which way the bytes came, so the log must also hold
    // a line that begins with the CONNECT.
    bool tunneled = false;
    for (const auto& line : server_->lines()) tunneled = tunneled || line.find("PROXY CONNECT localhost:") == 0;
    EXPECT_TRUE(tunneled);
}

}  // namespace
}  // namespace pennon_navigator::movies_test
