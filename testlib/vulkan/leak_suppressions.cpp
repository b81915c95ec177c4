// The validation layer of this Vulkan SDK keeps some allocations to the end of
// the process; the leak checker is told they are the layer's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libVkLayer_khronos_validation.so\n"; }
