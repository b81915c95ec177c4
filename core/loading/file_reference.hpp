#pragma once
// FileReference and FileReferenceList work that waits on the host's file
// dialogs: browsing for files to read (both machines), saving bytes
// (ActionScript 3), downloading a URL into a chosen file and uploading a
// chosen file as a multipart form (ActionScript 1/2). Each is a future the
// script operation spawns; it re-enters the player once to deliver.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/file_dialog.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_loading {

using FileFuture = pennon::Future<pennon_core::LoadResult>;

FileFuture select_file_dialog_avm1(pennon_core::UpdateContext& ctx, pennon_gc::GcErased target,
                                   pennon_core::FileDialogFuture dialog);
FileFuture select_multi_file_dialog_avm1(pennon_core::UpdateContext& ctx, pennon_gc::GcErased target,
                                         pennon_core::MultiFileDialogFuture dialog);
FileFuture select_file_dialog_avm2(pennon_core::UpdateContext& ctx, pennon_gc::GcErased target,
                                   pennon_core::FileDialogFuture dialog);
FileFuture save_file_dialog(pennon_core::UpdateContext& ctx, pennon_gc::GcErased target,
                            pennon_core::FileDialogFuture dialog, std::vector<std::uint8_t> bytes);

// Fetches `url` (as the script gave it) whatever the dialog answers; a
// chosen file receives the body.
FileFuture download_file_dialog(pennon_core::UpdateContext& ctx, pennon_gc::GcErased target,
                                pennon_core::FileDialogFuture dialog, std::string url);

FileFuture upload_file(pennon_core::UpdateContext& ctx, pennon_gc::GcErased target, std::string url,
                       std::vector<std::uint8_t> bytes, std::string file_name, std::string field_name,
                       std::optional<std::string> post_data);

}  // namespace pennon_loading
