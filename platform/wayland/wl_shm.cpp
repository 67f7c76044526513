/*
 * Places pixels in anonymous shared memory and wraps that memory in a wl_buffer. NewPicture keeps
 * the mapping so the caller can go on drawing, until FreePicture; MakeBuffer copies finished
 * pixels in and unmaps at once. Both close the descriptor after the pool request, for which
 * libwayland has duplicated it.
 */
#include "platform/wayland/wl_shm.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include <wayland-client.h>

#include "platform/wayland/wl_connection.h"

namespace wingabout::wayland {
namespace {

// An anonymous shared-memory file of `bytes`, mapped; -1 on failure (errno set).
int SharedMemory(std::size_t bytes, void*& mapped) {
  const int fd = memfd_create("wingabout", MFD_CLOEXEC);
  if (fd < 0) return -1;
  // A new memfd is empty, and touching mapped pages beyond a file's end raises SIGBUS, so it gets
  // its size first.
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    // close may overwrite errno, which the caller is promised.
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    const int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

wl_buffer* BufferOf(wl_shm* shm, int fd, int width, int height) {
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, width * height * 4);
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
  // The buffer keeps the pool's memory alive, so the pool itself can go now.
  wl_shm_pool_destroy(pool);
  return buffer;
}

}  // namespace

ShmPicture ShmBuffers::NewPicture(int width, int height) {
  ShmPicture p;
  p.Width = width;
  p.Height = height;
  p.Bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  void* mapped = nullptr;
  const int fd = SharedMemory(p.Bytes, mapped);
  // A failed picture still carries its sizes, but Buffer and Pixels are null and FreePicture
  // accepts it.
  if (fd < 0) return p;
  p.Pixels = static_cast<std::uint32_t*>(mapped);
  p.Buffer = BufferOf(connection_.shm(), fd, width, height);
  close(fd);
  return p;
}

void ShmBuffers::FreePicture(ShmPicture& picture) {
  if (picture.Buffer) wl_buffer_destroy(picture.Buffer);
  if (picture.Pixels) munmap(picture.Pixels, picture.Bytes);
  picture = {};
}

wl_buffer* ShmBuffers::MakeBuffer(std::span<const std::uint8_t> pixels, int width, int height) {
  void* mapped = nullptr;
  const int fd = SharedMemory(pixels.size(), mapped);
  if (fd < 0) return nullptr;
  // The span must hold width * height * 4 bytes: the file is sized from the span, the pool from
  // the dimensions.
  std::memcpy(mapped, pixels.data(), pixels.size());
  wl_buffer* buffer = BufferOf(connection_.shm(), fd, width, height);
  munmap(mapped, pixels.size());
  close(fd);
  return buffer;
}

void ShmBuffers::Free(wl_buffer* buffer, wl_region* region) {
  if (region) wl_region_destroy(region);
  if (buffer) wl_buffer_destroy(buffer);
}

}  // namespace wingabout::wayland
