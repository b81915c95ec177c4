#!/bin/sh
# The player links none of the libraries it opens on first use (GTK for the
# file dialogs, libcurl for the network): linked, they and their dependencies
# would be loaded by every start and sit in the global symbol scope that each
# later load (the GPU driver's) searches first.
# Usage: start_libraries_test.sh PENNON_EXECUTABLE
exe=$1
libs=$(ldd "$exe") || { echo "ldd failed on $exe"; exit 1; }
echo "$libs" | grep -q "libc\.so" || { echo "no libraries listed for $exe"; exit 1; }
status=0
for lib in libgtk-3 libgdk-3 libcurl; do
    if echo "$libs" | grep -q "$lib"; then
        echo "$exe loads $lib at start:"
        echo "$libs" | grep "$lib"
        status=1
    fi
done
exit $status
