/*
 * Gives the registry access to the per-class records without pulling in any class's own code. Each
 * list is a constant array declared with its exact length, so code that includes this header can
 * loop over a list or take its size without a separate count. Most lists hold a single record; a
 * larger bound means that several records share one list.
 */
#pragma once
// The instance allocators, call handlers and custom constructors of the
// classes this library implements, one list per class file; the registry
// binds them with the natives.
#include "core/avm2/native_tables.hpp"

namespace pennon_avm2_flash {

namespace avm2 = pennon_core::avm2;

// In C++ a const object at namespace scope has internal linkage by default, so extern is what
// makes these names shared. A definition has to see this declaration or repeat extern, or the link
// fails.
extern const avm2::HostClass kBitmapClasses[1];
extern const avm2::HostClass kBitmapDataClasses[1];
extern const avm2::HostClass kBitmapFilterClasses[1];
extern const avm2::HostClass kByteArrayClasses[1];
extern const avm2::HostClass kCollatorClasses[1];
extern const avm2::HostClass kContext3dClasses[1];
extern const avm2::HostClass kCubeTextureClasses[1];
extern const avm2::HostClass kDisplayObjectClasses[1];
extern const avm2::HostClass kFileReferenceClasses[1];
extern const avm2::HostClass kFontClasses[1];
extern const avm2::HostClass kIndexBuffer3dClasses[1];
extern const avm2::HostClass kLoaderClasses[1];
extern const avm2::HostClass kLocalConnectionClasses[1];
extern const avm2::HostClass kMatrix3dClasses[1];
extern const avm2::HostClass kNetConnectionClasses[1];
extern const avm2::HostClass kNetStreamClasses[1];
extern const avm2::HostClass kObjectEncodingClasses[1];
extern const avm2::HostClass kProgram3dClasses[1];
extern const avm2::HostClass kRectangleTextureClasses[1];
extern const avm2::HostClass kResponderClasses[1];
extern const avm2::HostClass kShaderDataClasses[1];
extern const avm2::HostClass kSharedObjectClasses[1];
extern const avm2::HostClass kSimpleButtonClasses[1];
extern const avm2::HostClass kSocketClasses[1];
extern const avm2::HostClass kSoundChannelClasses[1];
extern const avm2::HostClass kSoundClasses[1];
extern const avm2::HostClass kSpriteClasses[2];
extern const avm2::HostClass kStage3dClasses[1];
extern const avm2::HostClass kStyleSheetClasses[1];
extern const avm2::HostClass kSystemClasses[1];
extern const avm2::HostClass kTextFieldClasses[1];
extern const avm2::HostClass kTextFormatClasses[1];
extern const avm2::HostClass kTextureClasses[3];
// The bound is part of the array's type: a definition with 12 records does not compile where this
// declaration of 11 is visible, so both change together.
extern const avm2::HostClass kUninstantiableClasses[11];
extern const avm2::HostClass kVertexBuffer3dClasses[1];
extern const avm2::HostClass kVideoClasses[1];

namespace engine {
extern const avm2::HostClass kEngineFormatsClasses[4];
extern const avm2::HostClass kTextBlockClasses[1];
extern const avm2::HostClass kTextLineClasses[1];
}  // namespace engine

}  // namespace pennon_avm2_flash
