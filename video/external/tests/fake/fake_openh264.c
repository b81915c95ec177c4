/* A stand-in library with OpenH264's decoder entry points: an older version,
   or a current one whose decoder can't be created. */
typedef struct { unsigned int uMajor, uMinor, uRevision, uReserved; } Version;
Version WelsGetCodecVersion(void) { Version v = {2, FAKE_MINOR, 0, 0}; return v; }
int WelsCreateDecoder(void** out) { *out = 0; return 1; }
void WelsDestroyDecoder(void* d) { (void)d; }
