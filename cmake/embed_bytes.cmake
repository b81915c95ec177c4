# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAMESPACE=ns -DFUNCTION=name -DHEADER=path -P embed_bytes.cmake
# Writes a C++ source whose FUNCTION() returns the bytes of INPUT as a span.
file(READ ${INPUT} _hex HEX)
string(LENGTH "${_hex}" _len)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" _bytes "${_bytes}")
math(EXPR _count "${_len} / 2")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}.\n#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\nnamespace {\nalignas(8) const uint8_t kBytes[${_count}] = {\n${_bytes}\n};\n}  // namespace\n\nstd::span<const uint8_t> ${FUNCTION}() noexcept { return kBytes; }\n\n}  // namespace ${NAMESPACE}\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
