# SPDX-License-Identifier: MIT
# Writes a C++ file that holds a file's bytes as an array (run by the build):
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=kName -DNAMESPACE=ns -P embed.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// Written by the build from ${INPUT}: do not edit.
#include <cstddef>
namespace ${NAMESPACE} {
extern const unsigned char ${NAME}[] = {
  ${bytes}
};
extern const std::size_t ${NAME}Size = ${size};
}  // namespace ${NAMESPACE}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
