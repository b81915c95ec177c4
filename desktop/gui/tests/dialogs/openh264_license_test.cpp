// The licence window shows the copyright file of the system's OpenH264
// package, byte for byte, not a text written from memory.
#include "desktop/gui/dialogs/openh264_license.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace pennon_gui::openh264_license_test {
namespace {

namespace fs = std::filesystem;

TEST(OpenH264License, IsThePackagesCopyrightFile) {
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator("/usr/share/doc")) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("libopenh264-") && name.size() > 12 &&
            std::isdigit(static_cast<unsigned char>(name[12])) && fs::exists(entry.path() / "copyright"))
            found = entry.path() / "copyright";
    }
    if (!found) {
        EXPECT_NE(openh264_license_text.find("was not found"), std::string_view::npos);
        return;
    }
    std::ifstream in(*found, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(openh264_license_text, text.str());
    EXPECT_NE(openh264_license_text.find("Cisco Systems"), std::string_view::npos);
}

}  // namespace
}  // namespace pennon_gui::openh264_license_test
