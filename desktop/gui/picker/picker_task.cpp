/*
 * Chains a pick to its result with coroutines: the dialogs' answer becomes a content descriptor,
 * which is then posted as a request, and a pick without a choice ends the chain with no post.
 */
#include "desktop/gui/picker/picker_task.hpp"

#include "base/block_on.hpp"

#include <thread>

namespace pennon_gui {

// Taken by value, so the picker lives in the coroutine's frame across the waits.
pennon::Future<std::optional<pennon_frontend::ContentDescriptor>> browse_for_content(FilePicker picker, bool folder) {
    if (folder) {
        auto choice = co_await picker.pick_pennon_directory_and_content(std::nullopt);
        if (!choice) co_return std::nullopt;
        co_return pennon_frontend::ContentDescriptor::new_local(choice->content, choice->folder);
    }
    auto file = co_await picker.pick_pennon_file(std::nullopt);
    if (!file) co_return std::nullopt;
    co_return pennon_frontend::ContentDescriptor::new_local(*file, std::nullopt);
}

pennon::Future<void> browse_and_open_task(FilePicker picker, bool folder,
                                          std::unique_ptr<pennon_player::LaunchOptions> options, MenuPoster poster) {
    auto content = co_await browse_for_content(std::move(picker), folder);
    if (!content) co_return;
    // A post after the loop has ended drops the request.
    (void)poster.post(OpenContent{std::move(*content), std::move(options)});
}

void run_picker_task(pennon::Future<void> task) {
    // The thread is detached and nobody joins it, so the task has to own all it uses.
    std::thread([task = std::move(task)]() mutable { pennon::block_on(task); }).detach();
}

}  // namespace pennon_gui
