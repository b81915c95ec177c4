#pragma once
// A window surface's own connection to the X server. The window's thread
// reads its events on the toolkit's connection; a present sends the whole
// picture (a software adapter's present puts its pixels on the connection),
// and on a shared connection the window's thread waits for that write to end
// at each look for events. Xlib is found at run time: the window's
// toolkit has loaded it already.
namespace pennon_webgpu {

class SurfaceConnection {
public:
    // Opens a connection to the server of `display` (an Xlib Display*), after
    // the requests made on that one reached the server (the window among
    // them), and asks on it for the XFIXES version the driver's requests
    // need; none where either fails: the surface keeps `display`'s.
    explicit SurfaceConnection(void* display);
    SurfaceConnection(const SurfaceConnection&) = delete;
    SurfaceConnection& operator=(const SurfaceConnection&) = delete;
    ~SurfaceConnection();

    // The display to make the surface on: this connection's, else the one given.
    void* display() const { return own_ != nullptr ? own_ : given_; }
    bool own() const { return own_ != nullptr; }
    // Returns once the server has taken every request made on the connection.
    void sync() const;

private:
    void* given_ = nullptr;
    void* own_ = nullptr;
    void* library_ = nullptr;
    using Close = int (*)(void*);
    using Sync = int (*)(void*, int);
    Close close_ = nullptr;
    Sync sync_ = nullptr;
};

}  // namespace pennon_webgpu
