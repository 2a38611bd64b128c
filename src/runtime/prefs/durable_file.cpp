// SPDX-License-Identifier: MIT
#include "runtime/prefs/durable_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>

#include "platform/engine.h"
#include "runtime/core/printable.h"
#include "runtime/core/world.h"

namespace quarry {

namespace fs = std::filesystem;

namespace {

std::uint64_t savesDone = 0;  // one thread: the game's

/// Whether the process `pid` (not ours) is running now.
bool otherProcessRuns(long pid) {
#ifdef __EMSCRIPTEN__
  // The page is the only process that writes its storage (and has no other to ask about).
  (void)pid;
  return false;
#else
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
#endif
}

std::string errnoText(int err) {
  return std::strerror(err);
}

// Closes a descriptor on every way out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool writeAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool syncFolder(const fs::path& dir, std::string& reason) {
  Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd < 0 || ::fsync(d.fd) != 0) {
    // Some file systems cannot flush a folder; the rename itself has happened.
    if (errno == EINVAL || errno == ENOTSUP) return true;
    reason = "cannot flush the folder " + dir.string() + " (" + errnoText(errno) + ")";
    return false;
  }
  return true;
}

std::string utcStamp() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

DurableFile::DurableFile(fs::path file, std::string tag, std::size_t maxBytes)
    : file_(std::move(file)), tag_(std::move(tag)), maxBytes_(maxBytes) {}

// Inside a run the lines go to the run's log; a tool without a world prints them.
void DurableFile::reportError(const std::string& line) const {
  if (World::current())
    log::error(tag_ + ": " + line);
  else
    std::cerr << printableText(tag_ + ": " + line) << "\n";
}

void DurableFile::reportWarning(const std::string& line) const {
  if (World::current())
    log::warning(tag_ + ": " + line);
  else
    std::cerr << printableText(tag_ + ": " + line) << "\n";
}

fs::path DurableFile::backupFile() const {
  return fs::path(file_.string() + ".bak");
}

fs::path DurableFile::tempFile(const fs::path& of) const {
  // One per process: two games on one file never write into each other's temp file.
  return fs::path(of.string() + ".tmp-" + std::to_string(::getpid()));
}

std::vector<fs::path> DurableFile::leftoverTempFiles() const {
  std::vector<fs::path> out;
  std::error_code ec;
  const fs::path dir = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
  // Saves of the file and of its backup each write a temp file of their own.
  const std::string prefixes[] = {file_.filename().string() + ".tmp",
                                  backupFile().filename().string() + ".tmp"};
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    for (const std::string& prefix : prefixes)
      if (name.starts_with(prefix)) {
        out.push_back(it->path());
        break;
      }
  }
  std::sort(out.begin(), out.end());
  return out;
}

DurableFile::Read DurableFile::readFile(const fs::path& p, const Check& check, std::string& text,
                                        std::string& reason) const {
  Fd f{::open(p.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) {
    // No file there (a path component that is not a folder means the same).
    if (errno == ENOENT || errno == ENOTDIR) return Read::Missing;
    reason = "cannot open it (" + errnoText(errno) + ")";
    return Read::Bad;
  }
  text.clear();
  char buf[8192];
  while (true) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      reason = "cannot read it (" + errnoText(errno) + ")";
      return Read::Bad;
    }
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > maxBytes_) {
      // The game keeps a handful of values: a file this big is not one it wrote, and
      // rewriting it on every save would stall play.
      reason = "it is larger than " + std::to_string(maxBytes_ / 1024) + " KiB";
      return Read::Bad;
    }
  }
  return check(text, reason) ? Read::Ok : Read::Bad;
}

fs::path DurableFile::moveAside(const fs::path& p, std::string& reason) const {
  const std::string base = p.string() + ".corrupt-" + utcStamp();
  fs::path aside = base;
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec) || fs::is_symlink(aside, ec); ++n)
    aside = base + "-" + std::to_string(n);
  fs::rename(p, aside, ec);
  if (ec) {
    reason = "could not move it aside to " + aside.string() + " (" + ec.message() + ")";
    return {};
  }
  return aside;
}

DurableFile::Write DurableFile::writeAtomically(const fs::path& target, const std::string& text,
                                                std::string& reason) {
  const fs::path tmp = tempFile(target);
  {
    Fd f{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (f.fd < 0) {
      reason = "cannot create " + tmp.string() + " (" + errnoText(errno) + ")";
      return Write::Failed;
    }
    if (!writeAll(f.fd, text) || ::fsync(f.fd) != 0) {
      reason = "cannot write " + tmp.string() + " (" + errnoText(errno) + ")";
      ::unlink(tmp.c_str());
      return Write::Failed;
    }
  }
  if (killAt && killAt(target == file_ ? "before-rename" : "before-backup-rename"))
    return Write::Killed;
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    reason =
        "cannot rename " + tmp.string() + " to " + target.string() + " (" + errnoText(errno) + ")";
    ::unlink(tmp.c_str());
    return Write::Failed;
  }
  fs::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  return syncFolder(dir, reason) ? Write::Ok : Write::Failed;
}

void DurableFile::removeLeftoverTempFiles() const {
  for (const fs::path& left : leftoverTempFiles()) {
    // Neither the file nor its backup was replaced by an interrupted save: its temp file
    // is dropped once the process that wrote it is gone (a running game keeps its own).
    const std::string name = left.filename().string();
    const auto dash = name.rfind(".tmp-");
    const std::string digits = dash == std::string::npos ? std::string() : name.substr(dash + 5);
    long pid = 0;
    const bool named = !digits.empty() && digits.size() <= 9 &&
                       digits.find_first_not_of("0123456789") == std::string::npos &&
                       (pid = std::strtol(digits.c_str(), nullptr, 10)) > 0;
    std::string what;
    if (!named) {
      what = "is not named after the process that wrote it; left as it is";
    } else if (pid != ::getpid() && otherProcessRuns(pid)) {
      // (One with our own number is from an earlier process that had it: ours never
      // leaves its temp file behind while it runs.)
      what = "belongs to the running process " + digits + "; left as it is";
    } else {
      std::error_code ec;
      what = fs::remove(left, ec) ? "is left over from an interrupted save (removed)"
                                  : "is left over from an interrupted save and could not be "
                                    "removed (" +
                                        ec.message() + ")";
    }
    reportWarning(left.string() + " " + what + "; the values of " + file_.string() + " are used");
  }
}

std::optional<std::string> DurableFile::load(const Check& check) {
  lastGood_.reset();
  brokenInPlace_ = false;
  std::string text, reason;
  removeLeftoverTempFiles();
  const Read r = readFile(file_, check, text, reason);
  if (r == Read::Ok) {
    lastGood_ = text;
    return text;
  }
  if (r == Read::Missing) return std::nullopt;

  // A broken file: keep it for a look later, and go on from the previous good copy.
  std::string moveReason;
  const fs::path aside = moveAside(file_, moveReason);
  brokenInPlace_ = aside.empty();
  std::string line = file_.string() + " is unusable (" + reason + "); ";
  line += brokenInPlace_ ? moveReason + "; " : "moved it to " + aside.string() + "; ";

  const fs::path bak = backupFile();
  std::string bakText, bakReason;
  const Read b = readFile(bak, check, bakText, bakReason);
  if (b == Read::Ok) {
    line += "going on from the previous copy " + bak.string();
    reportError(line);
    // Put the good copy back as the file, so that the next run finds it there.
    std::string restoreReason;
    if (!brokenInPlace_ && writeAtomically(file_, bakText, restoreReason) == Write::Failed)
      reportError("could not restore " + file_.string() + " from " + bak.string() + ": " +
                  restoreReason);
    lastGood_ = bakText;
    return bakText;
  }
  if (b == Read::Bad) {
    std::string bakMove;
    const fs::path bakAside = moveAside(bak, bakMove);
    line += "the previous copy " + bak.string() + " is unusable too (" + bakReason + "; " +
            (bakAside.empty() ? bakMove : "moved it to " + bakAside.string()) + "); ";
  } else {
    line += "there is no previous copy " + bak.string() + "; ";
  }
  line += "starting from the defaults";
  reportError(line);
  return std::nullopt;
}

bool DurableFile::save(const std::string& text) {
  std::string reason;
  Write w = Write::Ok;
  if (text.size() > maxBytes_) {
    // The next start would refuse it: keep the file on disk as it is.
    reason = "the values make " + std::to_string(text.size()) + " bytes, more than the " +
             std::to_string(maxBytes_ / 1024) + " KiB a store may hold";
    w = Write::Failed;
  }
  const fs::path dir = file_.parent_path();
  std::error_code ec;
  if (w == Write::Ok && !dir.empty() && !fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) {
      reason = "cannot create the folder " + dir.string() + " (" + ec.message() + ")";
      w = Write::Failed;
    }
  }
  // A broken file that could not be moved aside at load is not written over.
  if (w == Write::Ok && brokenInPlace_) {
    const fs::path aside = moveAside(file_, reason);
    if (aside.empty()) {
      w = Write::Failed;
    } else {
      brokenInPlace_ = false;
      reportWarning("moved the unusable " + file_.string() + " to " + aside.string());
    }
  }
  // The version on disk becomes the previous copy, then the new one replaces it.
  if (w == Write::Ok && lastGood_ && *lastGood_ != text) {
    std::string bakReason;
    w = writeAtomically(backupFile(), *lastGood_, bakReason);
    if (w == Write::Failed) {
      // One line until the copy is kept again, not one a save (a full disk fails every one).
      if (!backupFailing_) reportWarning("could not keep the previous copy: " + bakReason);
      backupFailing_ = true;
      w = Write::Ok;
    } else if (w == Write::Ok) {
      backupFailing_ = false;
    }
  }
  if (w == Write::Ok) w = writeAtomically(file_, text, reason);
  if (w == Write::Killed) return false;
  if (w == Write::Failed) {
    if (!failing_)
      reportError("cannot save to " + file_.string() + ": " + reason +
                  "; the values are kept and saving is tried again");
    failing_ = true;
    return false;
  }
  if (failing_) reportWarning("saved to " + file_.string() + " again");
  failing_ = false;
  lastGood_ = text;
  ++savesDone;
  return true;
}

std::uint64_t DurableFile::savesCompleted() {
  return savesDone;
}

}  // namespace quarry
