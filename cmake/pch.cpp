// Builds the precompiled header other targets reuse.
