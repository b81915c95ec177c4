#pragma once
// Full screen where no window manager runs (a kiosk, a bare X server). SDL
// asks the manager for it and, with none there, only believes the window
// covers the screen: the surface keeps the old size and clicks land as if it
// did. There the window is placed over its display by hand, and put back.
struct SDL_Window;

namespace pennon_desktop::host {

// After SDL_SetWindowFullscreen: does nothing under a window manager or off X11.
void place_unmanaged_fullscreen(SDL_Window* window, bool on);

}  // namespace pennon_desktop::host
