# Writes the source that gives tavro.exe the SHA-256 of the clock helper this build linked, so that the program runs
# as administrator only the helper it was built with.
# Usage: cmake -DHELPER=tavro-setclock.exe -DOUTPUT=clock_helper_digest.cpp -P digest.cmake
if(NOT HELPER OR NOT OUTPUT)
    message(FATAL_ERROR "usage: cmake -DHELPER=<helper.exe> -DOUTPUT=<source.cpp> -P digest.cmake")
endif()
if(NOT EXISTS "${HELPER}")
    message(FATAL_ERROR "${HELPER}: missing")
endif()
file(SHA256 "${HELPER}" digest)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${digest}")
string(REGEX REPLACE ",$" "" bytes "${bytes}")
get_filename_component(name "${HELPER}" NAME)
file(WRITE "${OUTPUT}" "// Written by digest.cmake from ${name} as this build linked it: its SHA-256, ${digest}.
#include \"platform/win32/system/verified_file.h\"

namespace tavro::win32 {
const Sha256 kClockHelperSha256 = {${bytes}};
}  // namespace tavro::win32
")
