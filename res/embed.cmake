# SPDX-License-Identifier: MIT
# Writes the bytes of INPUT as a C++ array named NAME into OUTPUT.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" len)
math(EXPR size "${len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}.\n#include <cstddef>\n"
  "extern const unsigned char ${NAME}[] = {${body}};\n"
  "extern const std::size_t ${NAME}Size = ${size};\n")
