# Writes a C++ source that carries the window icon's PNGs inside the program.
#   cmake -DOUTPUT=<file.cpp> -DICONS="a.png,b.png" -P embed_icons.cmake
string(REPLACE "," ";" ICONS "${ICONS}")
set(body "")
set(table "")
set(index 0)
foreach(icon IN LISTS ICONS)
  file(READ "${icon}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND body "const std::uint8_t kIcon${index}[] = {\n${bytes}};\n")
  string(APPEND table "    {kIcon${index}, sizeof kIcon${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from the icon PNGs by cmake/embed_icons.cmake. Do not edit.
#include \"platform/embedded_icons.h\"

namespace wingabout {
namespace {

${body}
const std::span<const std::uint8_t> kIcons[] = {
${table}};

}  // namespace

std::span<const std::span<const std::uint8_t>> EmbeddedIcons() { return kIcons; }

}  // namespace wingabout
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
