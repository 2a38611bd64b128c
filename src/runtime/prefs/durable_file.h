// SPDX-License-Identifier: MIT
#pragma once
// A small file of the game's own that is never half-written and never lost to a bad copy:
// the preference file and the records file both keep their text this way.
//
// Saving writes `<file>.tmp-<pid>` in the same folder, flushes it to disk, renames it over the
// file and flushes the folder, so the file is always either the old or the new version.
// Before that the previous good version is written the same way to `<file>.bak`.
// Loading first removes the temp files that killed saves of processes now gone left behind.
// Loading a file that cannot be read or that its owner's check refuses (or that is larger
// than the limit) moves it aside (`<file>.corrupt-<UTC time>`), reports both paths in one
// error line, and goes on from `<file>.bak` (written back as the file), or from nothing when
// there is no good copy. Nothing is ever thrown. Every log line starts with the owner's tag.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

class DurableFile {
 public:
  /// Says whether a file's text is a good version; false with the reason when it is not.
  using Check = std::function<bool(std::string_view text, std::string& reason)>;

  /// `tag` starts every log line ("prefs", "records"); a file larger than `maxBytes` is
  /// refused as corrupt when read, and never written.
  DurableFile(std::filesystem::path file, std::string tag, std::size_t maxBytes);

  /// The text of the good version: the file's, else the backup's (the bad file moved aside
  /// and reported in one line). nullopt when there is none (no file: silently).
  std::optional<std::string> load(const Check& check);
  /// Creates the folder when missing. On failure logs one error per run of failures
  /// (not one a save) and returns false; the caller keeps its values and tries again. A
  /// previous copy that cannot be kept is one warning per run of such saves too.
  bool save(const std::string& text);

  /// Saves completed in this process, of any file (the web build copies the files to the
  /// browser's storage after a frame that saved one).
  static std::uint64_t savesCompleted();

  const std::filesystem::path& file() const { return file_; }
  std::filesystem::path backupFile() const;
  /// `<of>.tmp-<process id>`: where a save of `of` is written before its rename.
  std::filesystem::path tempFile(const std::filesystem::path& of) const;
  /// Temp files of the file and of its backup that some save left behind (any process):
  /// `<file>.tmp*` and `<file>.bak.tmp*`, sorted.
  std::vector<std::filesystem::path> leftoverTempFiles() const;

  /// Tests: called at the named points of a save ("before-backup-rename", "before-rename");
  /// returning true stops the save there as if the process had been killed (files left as
  /// they are, save returns false).
  std::function<bool(std::string_view point)> killAt;

 private:
  enum class Read { Ok, Missing, Bad };
  enum class Write { Ok, Failed, Killed };
  /// At load: removes the temp files of processes that are gone, says which stay and why.
  void removeLeftoverTempFiles() const;
  Read readFile(const std::filesystem::path& p, const Check& check, std::string& text,
                std::string& reason) const;
  /// Temp file, fsync, rename over `target`, fsync of the folder.
  Write writeAtomically(const std::filesystem::path& target, const std::string& text,
                        std::string& reason);
  std::filesystem::path moveAside(const std::filesystem::path& p, std::string& reason) const;
  void reportError(const std::string& line) const;
  void reportWarning(const std::string& line) const;

  std::filesystem::path file_;
  std::string tag_;
  std::size_t maxBytes_;
  std::optional<std::string> lastGood_;  ///< the text of the last good version on disk
  bool failing_ = false;
  bool backupFailing_ = false;  ///< the previous copy could not be kept (said once)
  bool brokenInPlace_ = false;  ///< an unusable file that could not be moved aside yet
};

}  // namespace quarry
