// SPDX-License-Identifier: MIT
// A clock of the frames a program shows, for comparing whole programs from outside:
// preloaded (LD_PRELOAD), it notes every buffer swap (SDL_GL_SwapWindow, glXSwapBuffers)
// as one line "<count> <CLOCK_MONOTONIC seconds>" appended to the file named by
// QUARRY_FRAME_CLOCK, then hands the call on. A program that swaps through neither is
// not counted. Used by bench/peers.py; nothing of the game links it.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<unsigned long long> swaps{0};

int clockFile() {
  static const int fd = [] {
    const char* path = std::getenv("QUARRY_FRAME_CLOCK");
    return path ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }();
  return fd;
}

void note() {
  const unsigned long long n = ++swaps;
  const int fd = clockFile();
  if (fd < 0) return;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  char line[64];
  const int len = std::snprintf(line, sizeof line, "%llu %lld.%09ld\n", n,
                                static_cast<long long>(t.tv_sec), t.tv_nsec);
  if (len > 0) (void)!::write(fd, line, static_cast<size_t>(len));
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void SDL_GL_SwapWindow(void* window) {
  static const auto real = next<void (*)(void*)>("SDL_GL_SwapWindow");
  note();
  if (real) real(window);
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  static const auto real = next<void (*)(void*, unsigned long)>("glXSwapBuffers");
  note();
  if (real) real(display, drawable);
}

}  // extern "C"
