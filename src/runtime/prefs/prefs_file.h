// SPDX-License-Identifier: MIT
#pragma once
// The preference file: all values in one JSON file, each with its type, so an int 1 and a
// float 1.0 come back as they were stored:
//   {"quarryPrefs": 1, "values": {"Levels": {"int": 4}, "Sound": {"float": 1.0},
//                                 "Name": {"string": "..."}}}
// Non-finite floats are written as {"float": "nan" | "inf" | "-inf"}.
//
// The file is kept whole by DurableFile (durable_file.h): atomic replace, a previous copy
// `<file>.bak`, a file that cannot be read or parsed (a value of the wrong type, a number out
// of its type's range, more than 1 MiB) set aside with one error line. Nothing is thrown.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/prefs/durable_file.h"
#include "runtime/prefs/prefs_store.h"

namespace quarry {

class FilePrefsBackend : public PrefsBackend {
 public:
  /// A store larger than this is refused as corrupt when read, and never written.
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

  /// `tag` starts the file's log lines (the player's settings file, kept the same way,
  /// says "settings").
  explicit FilePrefsBackend(std::filesystem::path file, std::string tag = "prefs");

  PrefMap load() override;
  /// Creates the folder when missing. On failure logs one error per run of failures
  /// (not one a frame) and returns false; the store keeps the values and tries again.
  bool save(const PrefMap& values) override;

  const std::filesystem::path& file() const { return durable_.file(); }
  std::filesystem::path backupFile() const { return durable_.backupFile(); }
  /// `<of>.tmp-<process id>`: where a save of `of` is written before its rename.
  std::filesystem::path tempFile(const std::filesystem::path& of) const {
    return durable_.tempFile(of);
  }
  /// Temp files of the preference file and of its backup that some save left behind.
  std::vector<std::filesystem::path> leftoverTempFiles() const {
    return durable_.leftoverTempFiles();
  }
  /// The file's keeper (tests stop a save half-way through its killAt).
  DurableFile& durable() { return durable_; }

  /// The values as they are written to the file.
  static std::string encode(const PrefMap& values);
  /// Parses a file's text; on a problem returns nullopt with the reason.
  static std::optional<PrefMap> decode(std::string_view text, std::string& reason);

 private:
  DurableFile durable_;
};

/// $XDG_DATA_HOME/quarry/prefs.json (an absolute XDG_DATA_HOME only), else
/// ~/.local/share/quarry/prefs.json; empty when no home folder is known.
std::filesystem::path defaultPrefsPath();

}  // namespace quarry
