# Writes a C++ source that carries the sprite frames inside the program.
#   cmake -DFRAMES_DIR=<dir> -DOUTPUT=<file.cpp> -P embed_frames.cmake
# frames/1_1.png is "1_1"; frames/150/1_1.png, of the 150 % set, is "1_1@150".
# All in one array, the 100 % set first, then each larger set in a run of
# its own: a fly reads only its own set, and pages of the program are read in
# from the disk (and count as its memory) around each one it touches.
file(GLOB frames RELATIVE "${FRAMES_DIR}" "${FRAMES_DIR}/*.png")
file(GLOB scaled RELATIVE "${FRAMES_DIR}" "${FRAMES_DIR}/*/*.png")
list(SORT frames)
list(SORT scaled)
list(APPEND frames ${scaled})
set(body "")
set(table "")
set(offset 0)
foreach(frame IN LISTS frames)
  string(REGEX REPLACE "\\.png$" "" name "${frame}")
  string(REGEX REPLACE "^([^/]+)/(.+)$" "\\2@\\1" name "${name}")
  file(READ "${FRAMES_DIR}/${frame}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND body "// ${frame}\n${bytes}\n")
  string(APPEND table "    {\"${name}\", ${offset}, ${size}},\n")
  math(EXPR offset "${offset} + ${size}")
endforeach()
if(offset EQUAL 0)
  set(body "0")
  set(table "    {\"\", 0, 0},\n")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from resources/frames by cmake/embed_frames.cmake. Do not edit.
#include \"resources/embedded_frames.h\"

namespace wingabout {
namespace {

// Every frame, one after the other, in one run of bytes.
const std::uint8_t kBytes[] = {
${body}};

struct Entry {
  const char* Name;
  std::size_t Offset, Size;
};

const Entry kFrames[] = {
${table}};

}  // namespace

std::span<const std::uint8_t> EmbeddedFrame(std::string_view name) {
  for (const Entry& e : kFrames)
    if (e.Size != 0 && name == e.Name) return {kBytes + e.Offset, e.Size};
  return {};
}

std::span<const std::uint8_t> EmbeddedFrameBytes() { return {kBytes, ${offset}}; }

}  // namespace wingabout
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
