// SPDX-License-Identifier: MIT
#pragma once
// A scratch folder of the test process's own. Several suites run on one machine at once (a
// release and a sanitizer build, other worktrees, CTest's parallel jobs), and a folder
// named only after its test is shared between them: one run's clean-up deletes what
// another has just written.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace quarry::test {

/// `<temp>/<name>-<process id>`, made anew (empty); removed when it goes out of scope,
/// unless the test has failed (kept to look at).
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace quarry::test
