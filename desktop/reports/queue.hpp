#pragma once
// Clearing what the old automatic reports left in the reports folder.
#include <cstddef>
#include <filesystem>

namespace pennon_reports {

struct Queue {
    // Starts the thread "old reports" and returns at once.
    static void remove_old_automatic_files_in_background(std::filesystem::path reports);
    // The clean-up itself: "waiting", "limits.json" and "last/shot.png" go;
    // returns how many removals succeeded.
    static std::size_t remove_old_automatic_files(const std::filesystem::path& reports);
};

}  // namespace pennon_reports
