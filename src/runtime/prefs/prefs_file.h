#pragma once
// The preference file: all values in one JSON file, each with its type, so an int 1 and a
// float 1.0 come back as they were stored:
//   {"quarryPrefs": 1, "values": {"Levels": {"int": 4}, "Sound": {"float": 1.0},
//                                 "Name": {"string": "..."}}}
// Non-finite floats are written as {"float": "nan" | "inf" | "-inf"}.
//
// Saving writes `<file>.tmp-<pid>` in the same folder, flushes it to disk, renames it over the
// file and flushes the folder, so the file is always either the old or the new version.
// Before that the previous good version is written the same way to `<file>.bak`.
// Loading first removes the temp files that killed saves of processes now gone left behind.
// Loading a file that cannot be read or parsed (a value of the wrong type, a number out of
// its type's range, more than 1 MiB) moves it aside (`<file>.corrupt-<UTC time>`),
// reports both paths in one error line, and goes on from `<file>.bak` (written back as the
// file), or from no values when there is no good copy. Nothing is ever thrown.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/prefs/prefs_store.h"

namespace quarry {

class FilePrefsBackend : public PrefsBackend {
 public:
  /// A store larger than this is refused as corrupt when read, and never written.
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

  explicit FilePrefsBackend(std::filesystem::path file);

  PrefMap load() override;
  /// Creates the folder when missing. On failure logs one error per run of failures
  /// (not one a frame) and returns false; the store keeps the values and tries again.
  bool save(const PrefMap& values) override;

  const std::filesystem::path& file() const { return file_; }
  std::filesystem::path backupFile() const;
  /// `<of>.tmp-<process id>`: where a save of `of` is written before its rename.
  std::filesystem::path tempFile(const std::filesystem::path& of) const;
  /// Temp files of the preference file and of its backup that some save left behind
  /// (any process): `<file>.tmp*` and `<file>.bak.tmp*`, sorted.
  std::vector<std::filesystem::path> leftoverTempFiles() const;

  /// Tests: called at the named points of a save ("before-backup-rename", "before-rename");
  /// returning true stops the save there as if the process had been killed (files left as
  /// they are, save returns false).
  std::function<bool(std::string_view point)> killAt;

  /// The values as they are written to the file.
  static std::string encode(const PrefMap& values);
  /// Parses a file's text; on a problem returns nullopt with the reason.
  static std::optional<PrefMap> decode(std::string_view text, std::string& reason);

 private:
  enum class Read { Ok, Missing, Bad };
  /// At load: removes the temp files of processes that are gone, says which stay and why.
  void removeLeftoverTempFiles() const;
  enum class Write { Ok, Failed, Killed };
  Read readFile(const std::filesystem::path& p, PrefMap& out, std::string& text,
                std::string& reason) const;
  /// Temp file, fsync, rename over `target`, fsync of the folder.
  Write writeAtomically(const std::filesystem::path& target, const std::string& text,
                        std::string& reason);
  std::filesystem::path moveAside(const std::filesystem::path& p, std::string& reason) const;

  std::filesystem::path file_;
  std::optional<std::string> lastGood_;  ///< the text of the last good version on disk
  bool failing_ = false;
  bool brokenInPlace_ = false;  ///< an unusable file that could not be moved aside yet
};

/// $XDG_DATA_HOME/quarry/prefs.json (an absolute XDG_DATA_HOME only), else
/// ~/.local/share/quarry/prefs.json; empty when no home folder is known.
std::filesystem::path defaultPrefsPath();

}  // namespace quarry
