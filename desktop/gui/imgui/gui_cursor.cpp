/*
 * Translates pointer cursors in two steps, from the toolkit's number to GuiCursor and from there
 * to an SDL system cursor, and shows the result. The middle type lets callers ask for shapes the
 * toolkit's mapping never gives, such as Grab and Progress.
 */
#include "desktop/gui/imgui/gui_cursor.hpp"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_mouse.h>
#include <imgui.h>

#include <array>

namespace pennon_gui {

GuiCursor cursor_from_toolkit(int toolkit_cursor) {
    switch (toolkit_cursor) {
        case ImGuiMouseCursor_None: return GuiCursor::Hidden;
        case ImGuiMouseCursor_TextInput: return GuiCursor::Text;
        case ImGuiMouseCursor_ResizeAll: return GuiCursor::ResizeAll;
        case ImGuiMouseCursor_ResizeNS: return GuiCursor::ResizeVertical;
        case ImGuiMouseCursor_ResizeEW: return GuiCursor::ResizeHorizontal;
        case ImGuiMouseCursor_ResizeNESW: return GuiCursor::ResizeNeSw;
        case ImGuiMouseCursor_ResizeNWSE: return GuiCursor::ResizeNwSe;
        case ImGuiMouseCursor_Hand: return GuiCursor::PointingHand;
        case ImGuiMouseCursor_NotAllowed: return GuiCursor::NotAllowed;
        // The plain arrow comes through here, as does any number not listed above.
        default: return GuiCursor::Default;
    }
}

namespace {
SDL_SystemCursor gui_cursor_system(GuiCursor cursor) {
    switch (cursor) {
        case GuiCursor::PointingHand:
        // Grab shares the hand with PointingHand, so both use one cached cursor.
        case GuiCursor::Grab: return SDL_SYSTEM_CURSOR_HAND;
        case GuiCursor::Text: return SDL_SYSTEM_CURSOR_IBEAM;
        case GuiCursor::Progress: return SDL_SYSTEM_CURSOR_WAITARROW;
        case GuiCursor::ResizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
        case GuiCursor::ResizeVertical: return SDL_SYSTEM_CURSOR_SIZENS;
        case GuiCursor::ResizeHorizontal: return SDL_SYSTEM_CURSOR_SIZEWE;
        case GuiCursor::ResizeNeSw: return SDL_SYSTEM_CURSOR_SIZENESW;
        case GuiCursor::ResizeNwSe: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case GuiCursor::NotAllowed: return SDL_SYSTEM_CURSOR_NO;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}
}  // namespace

void show_cursor(GuiCursor cursor) {
    if (cursor == GuiCursor::Hidden) {
        // The shape set earlier is left alone; the next visible cursor turns showing back on at
        // the end of this function.
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // Main thread only, as every window call; made on first use and kept for the run.
    static std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> made{};
    const auto kind = gui_cursor_system(cursor);
    // A cursor that couldn't be made stays null: it is tried again on the next call, and until
    // then the shape set before stays in use.
    if (made[kind] == nullptr) made[kind] = SDL_CreateSystemCursor(kind);
    // Setting is skipped when the cursor is already the current one, so calling this every frame
    // is cheap.
    if (made[kind] != nullptr && SDL_GetCursor() != made[kind]) SDL_SetCursor(made[kind]);
    SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace pennon_gui
