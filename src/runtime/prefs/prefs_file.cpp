#include "runtime/prefs/prefs_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "runtime/core/printable.h"
#include "runtime/core/world.h"

namespace quarry {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kFormat = 1;

// Inside a run the lines go to the run's log; a tool without a world prints them.
void reportError(const std::string& line) {
  if (World::current())
    log::error(line);
  else
    std::cerr << printableText(line) << "\n";
}
void reportWarning(const std::string& line) {
  if (World::current())
    log::warning(line);
  else
    std::cerr << printableText(line) << "\n";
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

/// The value as a 32-bit signed integer, if it is a whole number in that range (the JSON
/// library keeps large positive numbers unsigned: they must not wrap round to negatives).
std::optional<int> int32Of(const json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(u);
  }
  if (!v.is_number_integer()) return std::nullopt;
  const auto i = v.get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(i);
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

FilePrefsBackend::FilePrefsBackend(fs::path file) : file_(std::move(file)) {}

fs::path FilePrefsBackend::backupFile() const {
  return fs::path(file_.string() + ".bak");
}

fs::path FilePrefsBackend::tempFile(const fs::path& of) const {
  // One per process: two games on one file never write into each other's temp file.
  return fs::path(of.string() + ".tmp-" + std::to_string(::getpid()));
}

std::vector<fs::path> FilePrefsBackend::leftoverTempFiles() const {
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

// --- The file format ----------------------------------------------------------------

std::string FilePrefsBackend::encode(const PrefMap& values) {
  json vals = json::object();
  for (const auto& [key, value] : values) {
    if (const int* i = std::get_if<int>(&value)) {
      vals[key] = {{"int", *i}};
    } else if (const float* f = std::get_if<float>(&value)) {
      // The float goes out as the double of the same value: it reads back bit for bit.
      if (std::isnan(*f))
        vals[key] = {{"float", "nan"}};
      else if (std::isinf(*f))
        vals[key] = {{"float", *f > 0 ? "inf" : "-inf"}};
      else
        vals[key] = {{"float", static_cast<double>(*f)}};
    } else {
      vals[key] = {{"string", std::get<std::string>(value)}};
    }
  }
  const json doc = {{"quarryPrefs", kFormat}, {"values", vals}};
  try {
    return doc.dump(2) + "\n";
  } catch (const json::type_error&) {
    // A string that is not UTF-8 (the game stores none): written with replacement
    // characters rather than not at all, and said so.
    reportWarning("prefs: a string value is not UTF-8; its bad bytes are saved as U+FFFD");
    return doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  }
}

std::optional<PrefMap> FilePrefsBackend::decode(std::string_view text, std::string& reason) {
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {  // a syntax error, or a number too big even for a double
    // The library quotes the bytes it read last, raw; the log escapes what is not text.
    reason = "not JSON: " + std::string(e.what());
    return std::nullopt;
  }
  if (!doc.is_object() || !doc.contains("quarryPrefs") || !doc.contains("values")) {
    reason = "not a preference file (no \"quarryPrefs\" and \"values\")";
    return std::nullopt;
  }
  if (int32Of(doc["quarryPrefs"]) != kFormat) {
    reason = "unknown preference file format " + doc["quarryPrefs"].dump();
    return std::nullopt;
  }
  const json& vals = doc["values"];
  if (!vals.is_object()) {
    reason = "\"values\" is not an object";
    return std::nullopt;
  }
  PrefMap out;
  for (const auto& [key, entry] : vals.items()) {
    const std::string where = "the value \"" + key + "\" ";
    if (!entry.is_object() || entry.size() != 1) {
      reason = where + "is not {\"int\"|\"float\"|\"string\": ...}";
      return std::nullopt;
    }
    const auto first = entry.begin();  // the one member: its key names the type
    const std::string& type = first.key();
    const auto& v = first.value();
    if (type == "int") {
      const std::optional<int> i = int32Of(v);
      if (!i) {
        reason = where + "is not a 32-bit integer";
        return std::nullopt;
      }
      out.emplace(key, *i);
    } else if (type == "float") {
      if (v.is_number()) {
        // A number beyond the float range (1e300, or 1e400 that reads as infinite) is as
        // bad as a word: the non-finite values have their own names.
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
          reason = where + "is out of the float range";
          return std::nullopt;
        }
        out.emplace(key, static_cast<float>(d));
      } else if (v == "nan") {
        out.emplace(key, std::numeric_limits<float>::quiet_NaN());
      } else if (v == "inf" || v == "-inf") {
        const float inf = std::numeric_limits<float>::infinity();
        out.emplace(key, v == "inf" ? inf : -inf);
      } else {
        reason = where + "is not a float";
        return std::nullopt;
      }
    } else if (type == "string") {
      if (!v.is_string()) {
        reason = where + "is not a string";
        return std::nullopt;
      }
      out.emplace(key, v.get<std::string>());
    } else {
      reason = where + "has the unknown type \"" + type + "\"";
      return std::nullopt;
    }
  }
  return out;
}

// --- Files ----------------------------------------------------------------------------

FilePrefsBackend::Read FilePrefsBackend::readFile(const fs::path& p, PrefMap& out,
                                                  std::string& text, std::string& reason) const {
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
    if (text.size() > kMaxFileBytes) {
      // The game keeps a handful of values: a store this big is not one it wrote, and
      // rewriting it on every save would stall play.
      reason = "it is larger than " + std::to_string(kMaxFileBytes / 1024) + " KiB";
      return Read::Bad;
    }
  }
  std::optional<PrefMap> values = decode(text, reason);
  if (!values) return Read::Bad;
  out = std::move(*values);
  return Read::Ok;
}

fs::path FilePrefsBackend::moveAside(const fs::path& p, std::string& reason) const {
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

FilePrefsBackend::Write FilePrefsBackend::writeAtomically(const fs::path& target,
                                                          const std::string& text,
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

void FilePrefsBackend::removeLeftoverTempFiles() const {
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
    } else if (pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) {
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
    reportWarning("prefs: " + left.string() + " " + what + "; the values of " + file_.string() +
                  " are used");
  }
}

PrefMap FilePrefsBackend::load() {
  lastGood_.reset();
  brokenInPlace_ = false;
  PrefMap values;
  std::string text, reason;
  removeLeftoverTempFiles();
  const Read r = readFile(file_, values, text, reason);
  if (r == Read::Ok) {
    lastGood_ = std::move(text);
    return values;
  }
  if (r == Read::Missing) return {};

  // A broken file: keep it for a look later, and go on from the previous good copy.
  std::string moveReason;
  const fs::path aside = moveAside(file_, moveReason);
  brokenInPlace_ = aside.empty();
  std::string line = "prefs: " + file_.string() + " is unusable (" + reason + "); ";
  line += brokenInPlace_ ? moveReason + "; " : "moved it to " + aside.string() + "; ";

  const fs::path bak = backupFile();
  PrefMap previous;
  std::string bakText, bakReason;
  const Read b = readFile(bak, previous, bakText, bakReason);
  if (b == Read::Ok) {
    line += "going on from the previous copy " + bak.string();
    reportError(line);
    // Put the good copy back as the file, so that the next run finds it there.
    std::string restoreReason;
    if (!brokenInPlace_ && writeAtomically(file_, bakText, restoreReason) == Write::Failed)
      reportError("prefs: could not restore " + file_.string() + " from " + bak.string() + ": " +
                  restoreReason);
    lastGood_ = std::move(bakText);
    return previous;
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
  return {};
}

bool FilePrefsBackend::save(const PrefMap& values) {
  const std::string text = encode(values);
  std::string reason;
  Write w = Write::Ok;
  if (text.size() > kMaxFileBytes) {
    // The next start would refuse it: keep the file on disk as it is.
    reason = "the values make " + std::to_string(text.size()) + " bytes, more than the " +
             std::to_string(kMaxFileBytes / 1024) + " KiB a store may hold";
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
      reportWarning("prefs: moved the unusable " + file_.string() + " to " + aside.string());
    }
  }
  // The version on disk becomes the previous copy, then the new one replaces it.
  if (w == Write::Ok && lastGood_ && *lastGood_ != text) {
    std::string bakReason;
    w = writeAtomically(backupFile(), *lastGood_, bakReason);
    if (w == Write::Failed) {
      reportWarning("prefs: could not keep the previous copy: " + bakReason);
      w = Write::Ok;
    }
  }
  if (w == Write::Ok) w = writeAtomically(file_, text, reason);
  if (w == Write::Killed) return false;
  if (w == Write::Failed) {
    if (!failing_)
      reportError("prefs: cannot save to " + file_.string() + ": " + reason +
                  "; the values are kept and saving is tried again every frame");
    failing_ = true;
    return false;
  }
  if (failing_) reportWarning("prefs: saved to " + file_.string() + " again");
  failing_ = false;
  lastGood_ = text;
  return true;
}

// --- Where the file lives ---------------------------------------------------------------

fs::path defaultPrefsPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return fs::path(xdg) / "quarry" / "prefs.json";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else {
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
      home = found->pw_dir;
  }
  if (home.empty()) return {};
  return fs::path(home) / ".local" / "share" / "quarry" / "prefs.json";
}

}  // namespace quarry
