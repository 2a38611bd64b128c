// SPDX-License-Identifier: MIT
#include "runtime/prefs/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace quarry {

namespace fs = std::filesystem;

fs::path StoreLock::lockFileOf(const fs::path& file) {
  return fs::path(file.string() + ".lock");
}

StoreLock StoreLock::acquire(const fs::path& file) {
  StoreLock out;
#ifdef __EMSCRIPTEN__
  // The page is the only process that writes its storage.
  (void)file;
  out.state = State::Held;
  return out;
#else
  // Locks taken, by lock file, kept open to the end of the process: a second descriptor of
  // our own on the same file would be refused by the first.
  static std::mutex mutex;
  static std::map<fs::path, int> held;
  std::error_code ec;
  const fs::path lock = fs::absolute(lockFileOf(file), ec).lexically_normal();
  const std::lock_guard guard(mutex);
  if (held.contains(lock)) {
    out.state = State::Held;
    return out;
  }
  if (!lock.parent_path().empty()) fs::create_directories(lock.parent_path(), ec);
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    out.reason = "cannot open " + lock.string() + " (" + std::strerror(errno) + ")";
    return out;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      char text[32] = {};
      const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
      out.holder = n > 0 ? std::strtol(text, nullptr, 10) : 0;
      out.state = State::InUse;
      out.reason = lock.string() + " is held";
    } else {
      out.reason = "cannot lock " + lock.string() + " (" + std::strerror(err) + ")";
    }
    ::close(fd);
    return out;
  }
  // Who holds it, for the message of the one that finds it taken.
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds without the number; the other game then names no process.
  }
  held.emplace(lock, fd);
  out.state = State::Held;
  return out;
#endif
}

}  // namespace quarry
