#include "desktop/gui/picker/picker_task.hpp"

#include "base/block_on.hpp"

#include <thread>

namespace pennon_gui {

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

void run_picker_task(pennon::Future<void> task) {
    std::thread([task = std::move(task)]() mutable { pennon::block_on(task); }).detach();
}

}  // namespace pennon_gui
