/*
 * Gives a test its own folder under the system's temporary one, with helpers to plant and read raw
 * note text next to the code under test.
 */
#pragma once
// A fresh folder for one test's notes, removed afterwards.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace pennon_render_software::hybrid::testing {

class NoteFolder {
public:
    NoteFolder() {
        // Together with the process id, the counter keeps folders apart both within one test
        // program and between programs running at once.
        static std::atomic<int> made{0};
        path_ = std::filesystem::temp_directory_path() /
                ("pennon-notes-" + std::to_string(::getpid()) + "-" + std::to_string(made.fetch_add(1)));
        // A process that ended early may have left a folder, and process ids are reused.
        std::filesystem::remove_all(path_);
    }
    ~NoteFolder() {
        // The overload with an error code doesn't throw for a failed removal, which would end the
        // program from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path note(const std::string& name) const { return path_ / "graphics" / name; }
    const std::filesystem::path& path() const { return path_; }

    static void put(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string get(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Files of the folder "graphics" other than the notes themselves.
    std::size_t leftovers() const {
        std::size_t n = 0;
        // With no "graphics" folder the iterator is simply at its end and the count is 0.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path_ / "graphics", ec)) {
            if (e.path().extension() == ".tmp" || e.path().extension() == ".new") ++n;
        }
        return n;
    }

private:
    std::filesystem::path path_;
};

}  // namespace pennon_render_software::hybrid::testing
