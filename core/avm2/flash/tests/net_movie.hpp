#pragma once
// A haxe program run headless as if served from http://pennon.test/: the
// folder navigator serves the test's files (and records requests), with a
// storage, a bus and a UI the test may give.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/switches.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/backend/storage.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/loading/tests/map_storage.hpp"
#include "core/loading/tests/test_navigator.hpp"
#include "harness_run.hpp"
#include "testlib/files/temp_folder.hpp"

namespace flash_net_test {

using Files = pennon_loading::testing::StoredFiles;

using pennon_loading::testing::MapStorage;

class NetMovie {
public:
    using Options = std::function<void(pennon_loading::testing::HeadlessOptions&)>;

    // `prepare` writes the files the movie will fetch before the player starts.
    NetMovie(const std::string& program, const Options& more = {},
             const std::function<void(const std::filesystem::path&)>& prepare = {})
        : dir_("as3-net") {
        const std::string name = program + ".swf";
        std::filesystem::copy_file(flash_test::program(program), dir_.path / name);
        if (prepare) prepare(dir_.path);
        pennon_loading::testing::HeadlessOptions o;
        o.url = "http://pennon.test/" + name;
        o.navigator = [this] {
            auto n = std::make_unique<pennon_loading::testing::TestNavigator>(dir_.path);
            nav_ = n.get();
            return n;
        };
        o.avm2 = [] { return pennon_avm2_flash::make_avm2_side(); };
        o.trace = [this](std::string_view line) { lines_.emplace_back(line); };
        if (more) more(o);
        auto opened = pennon_loading::testing::Headless::open(o);
        EXPECT_TRUE(opened) << (opened ? "" : opened.error());
        if (opened) h_ = std::move(*opened);
    }

    bool ok() const { return h_ != nullptr; }
    const std::filesystem::path& folder() const { return dir_.path; }
    pennon_loading::testing::TestNavigator& navigator() { return *nav_; }
    pennon_loading::testing::Headless& headless() { return *h_; }
    // Frames, with the spawned work run to where it waits before and after each.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            nav_->run();
            h_->step();
            nav_->run();
        }
    }
    // Drops the player (its exit flushes run).
    void close() { h_.reset(); }
    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines_)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    std::string out() const {
        std::string s;
        for (const auto& l : lines_) s += l + "\n";
        return s;
    }

private:
    testlib::TempFolder dir_;
    pennon_loading::testing::TestNavigator* nav_ = nullptr;
    std::unique_ptr<pennon_loading::testing::Headless> h_;
    std::vector<std::string> lines_;
};

inline std::string shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline std::filesystem::path source_dir() {
    const char* root = pennon::read_switch("PENNON_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".");
}

}  // namespace flash_net_test
