#include "desktop/launcher/settings/settings.hpp"

#include "desktop/launcher/tests/scoped_env.hpp"
#include "testlib/files/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace pennon_launcher::settings {
namespace {

struct SettingsFile : ::testing::Test {
    testlib::TempFolder home{"launcher-settings"};
    launcher_tests::ScopedEnv env;
    std::filesystem::path file() const { return home.path / "config" / "pennon" / "preferences.toml"; }
    void SetUp() override {
        env.set("HOME", home.path.string()).set("XDG_CONFIG_HOME", (home.path / "config").string());
    }
    void write(const std::string& text) {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << text;
    }
};

TEST_F(SettingsFile, NoFileReadsOffAndASaveMakesTheFolderAndOneKey) {
    EXPECT_FALSE(smooth_motion());
    EXPECT_FALSE(auto_scale());
    EXPECT_FALSE(softer_edges());
    EXPECT_FALSE(exit_to_tray());
    ASSERT_TRUE(set_softer_edges(true));
    EXPECT_EQ(testlib::read_file(file()), "softer_edges = true\n");
    EXPECT_TRUE(softer_edges());
    EXPECT_FALSE(smooth_motion());
}

TEST_F(SettingsFile, ASaveKeepsOtherKeysAndCommentsAndReplacesAnyType) {
    write("# mine\nvolume = 0.5 # loud\nframe_interpolation = \"yes\"\n\n[log]\nfilename_pattern = \"single_file\"\n");
    // A string is no boolean.
    EXPECT_FALSE(smooth_motion());
    ASSERT_TRUE(set_smooth_motion(true));
    ASSERT_TRUE(set_exit_to_tray(true));
    EXPECT_EQ(testlib::read_file(file()),
              "# mine\nvolume = 0.5 # loud\nframe_interpolation = true\nexit_to_tray = true\n\n[log]\n"
              "filename_pattern = \"single_file\"\n");
    EXPECT_TRUE(smooth_motion());
    EXPECT_TRUE(exit_to_tray());
    ASSERT_TRUE(set_smooth_motion(false));
    EXPECT_FALSE(smooth_motion());
    // A key inside a table is not the top-level switch.
    write("[x]\nauto_scale = true\n");
    EXPECT_FALSE(auto_scale());
}

TEST_F(SettingsFile, AnUnparsableFileIsLeftAloneAndTheSaveRefused) {
    const std::string broken = "volume = 0.5\nthis is not toml = = \n";
    write(broken);
    EXPECT_FALSE(auto_scale());
    auto saved = set_auto_scale(true);
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().message().find("isn't valid TOML"), std::string::npos) << saved.error().message();
    EXPECT_EQ(testlib::read_file(file()), broken);
}

TEST_F(SettingsFile, AnUnreadableFileIsLeftAloneAndTheSaveRefused) {
    // A folder where the file should be can't be read as a file.
    std::filesystem::create_directories(file());
    auto saved = set_exit_to_tray(true);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(std::filesystem::is_directory(file()));
    EXPECT_FALSE(exit_to_tray());
}

}  // namespace
}  // namespace pennon_launcher::settings
