# The OpenH264 licence the preferences dialog shows: the copyright file of the
# system's OpenH264 package, the library the player loads, read when the build
# is configured (built from source, not the vendor's binary, so the vendor's
# binary terms would be wrong).
file(GLOB _openh264_copyrights /usr/share/doc/libopenh264-[0-9]*/copyright)
list(SORT _openh264_copyrights COMPARE NATURAL ORDER DESCENDING)
list(LENGTH _openh264_copyrights _openh264_found)
if(_openh264_found GREATER 0)
  list(GET _openh264_copyrights 0 _openh264_copyright)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_openh264_copyright})
  file(READ ${_openh264_copyright} _openh264_hex HEX)
  set(PENNON_OPENH264_LICENSE_SOURCE "${_openh264_copyright}")
else()
  set(_openh264_text "The OpenH264 library's licence was not found when this program was built.\n")
  string(HEX "${_openh264_text}" _openh264_hex)
  set(PENNON_OPENH264_LICENSE_SOURCE "(none found)")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," PENNON_OPENH264_LICENSE_BYTES "${_openh264_hex}")
set(_openh264_license ${CMAKE_CURRENT_BINARY_DIR}/gen/openh264_license_text.cpp)
configure_file(${CMAKE_CURRENT_LIST_DIR}/openh264_license_text.cpp.in ${_openh264_license} @ONLY)
target_sources(pennon_gui PRIVATE ${_openh264_license})
set_source_files_properties(${_openh264_license} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
