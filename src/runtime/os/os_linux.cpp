// SPDX-License-Identifier: MIT
// Implements OsBackend for Linux desktops:
//  - openUrl: `xdg-open URL` through posix_spawnp (argument vector, no shell);
//  - poll: collects finished launchers with waitpid(WNOHANG) and reports failed ones.

#include "runtime/os/os_linux.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/engine.h"

extern char** environ;

namespace quarry {

int PosixSpawner::spawn(const std::vector<std::string>& argv) {
  if (argv.empty()) return -EINVAL;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The launcher must not read the game's terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? static_cast<int>(pid) : -rc;
}

ProcessSpawner::Reap PosixSpawner::reap(int pid, int& status) {
  int ws = 0;
  const pid_t r = waitpid(static_cast<pid_t>(pid), &ws, WNOHANG);
  if (r == 0) return Reap::Running;
  if (r < 0) return errno == EINTR ? Reap::Running : Reap::Gone;
  status = WIFEXITED(ws) ? WEXITSTATUS(ws) : WIFSIGNALED(ws) ? 128 + WTERMSIG(ws) : 0;
  return Reap::Exited;
}

LinuxOsBackend::LinuxOsBackend(std::unique_ptr<ProcessSpawner> spawner)
    : spawner_(std::move(spawner)) {}

LinuxOsBackend::~LinuxOsBackend() {
  // A last look without waiting; a launcher still running is left to the system.
  for (auto& c : children_) {
    int status = 0;
    spawner_->reap(c.pid, status);
  }
}

void LinuxOsBackend::openUrl(const std::string& url) {
  const int pid = spawner_->spawn({"xdg-open", url});
  if (pid < 0) {
    const int err = -pid;
    log::error(std::string("os: cannot open ") + url + ": xdg-open could not be started (" +
               std::strerror(err) + (err == ENOENT ? "; is xdg-utils installed?" : "") + ")");
    return;
  }
  log::debug("os: open " + url + " (xdg-open, pid " + std::to_string(pid) + ")");
  children_.push_back({pid, url});
}

void LinuxOsBackend::poll() {
  for (std::size_t i = 0; i < children_.size();) {
    int status = 0;
    const ProcessSpawner::Reap r = spawner_->reap(children_[i].pid, status);
    if (r == ProcessSpawner::Reap::Running) {
      ++i;
      continue;
    }
    // xdg-open exits non-zero when no browser or handler could take the URL.
    if (r == ProcessSpawner::Reap::Exited && status != 0)
      log::error("os: cannot open " + children_[i].url + ": xdg-open ended with status " +
                 std::to_string(status) + " (no browser?)");
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

std::unique_ptr<OsBackend> windowOsBackend() {
  return std::make_unique<LinuxOsBackend>();
}

}  // namespace quarry
