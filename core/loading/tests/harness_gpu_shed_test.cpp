// A memory shed on the hybrid's GPU side, through pennon_harness: a haxe
// movie shows four bitmaps (and, compiled with -D cached, a cached sprite),
// takes three bitmaps (and the sprite, or with -D hidden hides it) off the
// stage, later puts one bitmap (and the sprite) back. Pinned to the GPU (over the software driver described
// as an integrated GPU), an allocation that fails before a frame (the
// harness's hook) makes the frame's end shed: what no frame drew lately goes,
// the line counts it, and every frame is the same picture as without the
// shed, what came back drawn from textures made again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "core/loading/tests/headless.hpp"

namespace harness_gpu_shed_test {

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 9;

constexpr const char* kScene = R"(import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.Sprite;
import flash.events.Event;
import flash.Lib;

class ShedScene extends Sprite {
    var frame = 0;
    var gone:Array<Bitmap> = [];
    var cached:Sprite;

    static function main() {
        Lib.current.addChild(new ShedScene());
    }

    function new() {
        super();
        addChild(square(0x2040c0, 0, 0));
        for (i in 0...3) {
            var b = square(0xc02000 + i * 0x3020, 16 + i * 16, 8);
            gone.push(b);
            addChild(b);
        }
#if cached
        var c = new Sprite();
        c.graphics.beginFill(0x30a050);
        c.graphics.drawCircle(6, 6, 6);
        c.graphics.beginFill(0xf0f020);
        c.graphics.drawRect(2, 2, 3, 3);
        c.cacheAsBitmap = true;
        c.x = 2;
        c.y = 18;
        cached = c;
        addChild(c);
#end
        addEventListener(Event.ENTER_FRAME, step);
    }
    static function square(color:Int, x:Float, y:Float):Bitmap {
        var data = new BitmapData(12, 12, false, color);
        data.setPixel(3, 4, 0xffffff);
        var b = new Bitmap(data);
        b.x = x;
        b.y = y;
        return b;
    }

    function step(_) {
        ++frame;
        if (frame == 3) for (b in gone) removeChild(b);
        if (frame == 7) addChild(gone[0]);
#if hidden
        cached.visible = frame < 3 || frame >= 7;
#elseif cached
        if (frame == 3) removeChild(cached);
        if (frame == 7) addChild(cached);
#end
    }
}
)";

struct ShedTempDir {
    fs::path dir;
    ShedTempDir() {
        char tmpl[] = "/tmp/pennon-gpushed-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~ShedTempDir() {
        if (!std::getenv("GPUSHED_KEEP")) fs::remove_all(dir);
    }
};

std::string read_all(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct SceneRun {
    int status = -1;
    std::string log;
    std::vector<std::vector<std::uint8_t>> frames;
};

SceneRun run_scene(const fs::path& movie, const fs::path& out, const std::string& env) {
    SceneRun run;
    const std::string cmd = env + " PENNON_ROUTE=gpu " + std::string(HARNESS_EXE) + " '" + movie.string() + "' " +
                            std::to_string(kFrames) + " '" + out.string() +
                            "' --renderer hybrid --gpu-as-integrated >'" + out.string() + ".log' 2>&1";
    run.status = std::system(cmd.c_str());
    run.log = read_all(out.string() + ".log");
    for (int i = 1; i <= kFrames; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", i);
        std::uint32_t w = 0, h = 0;
        auto png = pennon_loading::testing::read_png(out / name, w, h);
        run.frames.push_back(png ? std::move(*png) : std::vector<std::uint8_t>{});
    }
    return run;
}

// The shed line's counts of GPU textures and shapes; none without the line.
std::optional<std::pair<int, int>> shed_counts(const std::string& log) {
    static const std::regex line("([0-9]+) GPU textures and ([0-9]+) shapes the frame didn't draw");
    std::smatch m;
    if (!std::regex_search(log, m, line)) return std::nullopt;
    return std::pair{std::stoi(m[1]), std::stoi(m[2])};
}

struct ShedCase {
    const char* name;
    const char* defines;  // haxe's -D flags
    int textures_least, textures_most, shapes;
};

TEST(HarnessGpuShed, AShedAfterAGpuFrameLetsGoOfTheUndrawnTexturesAndKeepsThePictures) {
    // The three bitmaps off the stage since frame 3 (the one still shown keeps its texture); with the
    // cached sprite, its shape too, and the texture of its cache when it has one of its own (whether it
    // does depends on the raster thread's timing).
    // Hidden, the sprite keeps its cache while its texture goes.
    const ShedCase cases[] = {{"bitmaps", "", 3, 3, 0},
                              {"bitmaps and a cached sprite", " -D cached", 3, 4, 1},
                              {"bitmaps and a hidden cached sprite", " -D cached -D hidden", 3, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShedTempDir tmp;
        std::ofstream(tmp.dir / "ShedScene.hx") << kScene;
        const fs::path movie = tmp.dir / "shed.swf";
        const std::string haxe = "haxe -cp '" + tmp.dir.string() + "' -main ShedScene" + std::string(c.defines) +
                                 " -swf '" + movie.string() + "' -swf-version 11 -swf-header 64:32:30:FFFFFF";
        ASSERT_EQ(std::system(haxe.c_str()), 0);

        const SceneRun plain = run_scene(movie, tmp.dir / "plain", "");
        if (plain.log.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
        ASSERT_EQ(plain.status, 0) << plain.log;
        EXPECT_FALSE(shed_counts(plain.log)) << plain.log;

        const SceneRun shed = run_scene(movie, tmp.dir / "shed", "PENNON_HARNESS_ALLOC_FAILED=6");
        ASSERT_EQ(shed.status, 0) << shed.log;
        ASSERT_NE(shed.log.find("short of memory (an allocation failed)"), std::string::npos) << shed.log;
        const auto counts = shed_counts(shed.log);
        ASSERT_TRUE(counts) << shed.log;
        EXPECT_GE(counts->first, c.textures_least) << shed.log;
        EXPECT_LE(counts->first, c.textures_most) << shed.log;
        EXPECT_EQ(counts->second, c.shapes) << shed.log;
        EXPECT_EQ(shed.log.find("Frames go to the Cpu"), std::string::npos) << shed.log;
        for (int i = 0; i < kFrames; ++i) {
            SCOPED_TRACE(i + 1);
            ASSERT_FALSE(plain.frames[i].empty());
            EXPECT_TRUE(shed.frames[i] == plain.frames[i]);
        }
        // What was put back at frame 7 shows: the red bitmap's middle, the sprite's green circle.
        const auto& last = shed.frames[kFrames - 1];
        const auto rgb = [&last](std::size_t x, std::size_t y) {
            const std::size_t at = (y * 64 + x) * 4;
            return at + 2 < last.size() ? std::vector<int>(last.begin() + at, last.begin() + at + 3)
                                        : std::vector<int>{};
        };
        EXPECT_EQ(rgb(22, 14), (std::vector<int>{0xC0, 0x20, 0x00}));
        if (*c.defines) {
            EXPECT_EQ(rgb(8, 24), (std::vector<int>{0x30, 0xA0, 0x50}));
        }
    }
}

}  // namespace

}  // namespace harness_gpu_shed_test
