#pragma once
// How far an export has come, shared by the dialog and its export task.
#include <cstdint>
#include <memory>
#include <mutex>

namespace pennon_gui {

enum class ExportStatus : std::uint8_t { Idle, Exporting, Done, UserCanceled, FailedToShowPicker, IoError, Failed };

class AtomicExportStatus {
public:
    ExportStatus get() const {
        std::lock_guard lock(shared_->mutex);
        return shared_->status;
    }
    void set(ExportStatus status) const {
        std::lock_guard lock(shared_->mutex);
        shared_->status = status;
    }

private:
    struct Shared {
        mutable std::mutex mutex;
        ExportStatus status = ExportStatus::Idle;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

}  // namespace pennon_gui
