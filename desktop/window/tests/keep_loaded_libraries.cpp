// SDL and Mesa load libraries at run time (the software GL driver with LLVM,
// udev, the GLX vendor library) and unload them again. What those libraries
// keep in their globals is reachable while they are mapped, but once one is
// unloaded the leak checker at exit sees it as lost and cannot even name the
// library. Under the sanitizers the tests never unload a library: this
// definition takes the place of the C library's for every caller.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int dlclose(void* /*handle*/) { return 0; }
#endif
