# Writes OUTPUT, a C++ source that holds the bytes of INPUT as the array
# SYMBOL (with a terminating zero) and its length as SYMBOL##Size, in
# namespace qvn::tool. Run with cmake -P at build time.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One line per 100 bytes keeps the file readable.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){100})" "\\1\n  " bytes "${bytes}")
get_filename_component(name "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${name} by embed_file.cmake; edit the source file instead.\n"
  "#include <cstddef>\n\n"
  "namespace qvn::tool {\n\n"
  "extern const unsigned char ${SYMBOL}[] = {\n  ${bytes}0x00};\n"
  "extern const std::size_t ${SYMBOL}Size = ${size};\n\n"
  "}  // namespace qvn::tool\n")
# Only touch the output when it changes, so that nothing rebuilds for nothing.
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
