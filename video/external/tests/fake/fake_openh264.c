/* A stand-in library with the decoder entry points of an older OpenH264. */
typedef struct { unsigned int uMajor, uMinor, uRevision, uReserved; } Version;
Version WelsGetCodecVersion(void) { Version v = {2, 2, 0, 0}; return v; }
int WelsCreateDecoder(void** out) { *out = 0; return 1; }
void WelsDestroyDecoder(void* d) { (void)d; }
