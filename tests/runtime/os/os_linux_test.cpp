// SPDX-License-Identifier: MIT
// The Linux backend: xdg-open gets the checked URL as one argument of an argument vector
// (no shell anywhere), children are collected without waiting, and a missing launcher or
// browser is one error line while play goes on.

#include "runtime/os/os_linux.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/os.h"
#include "runtime/os/os_services.h"
#include "support/world_fixture.h"

namespace quarry::test {
namespace {

using ::testing::ElementsAre;

/// Records what would have been started; children end when the test says so.
class FakeSpawner : public ProcessSpawner {
 public:
  struct Shared {
    std::vector<std::vector<std::string>> spawned;
    int failWith = 0;           ///< errno to fail spawn with (0: succeed)
    std::map<int, int> exited;  ///< pid -> exit status, once ended
    int reapCalls = 0;
  };
  explicit FakeSpawner(Shared& s) : s_(s) {}
  int spawn(const std::vector<std::string>& argv) override {
    s_.spawned.push_back(argv);
    if (s_.failWith) return -s_.failWith;
    return 1000 + static_cast<int>(s_.spawned.size());
  }
  Reap reap(int pid, int& status) override {
    ++s_.reapCalls;
    auto it = s_.exited.find(pid);
    if (it == s_.exited.end()) return Reap::Running;
    status = it->second;
    return Reap::Exited;
  }

 private:
  Shared& s_;
};

class LinuxBackend : public WorldTest {
 protected:
  FakeSpawner::Shared spawned;
  OsServices& os = OsServices::current();
  void SetUp() override {
    os.setBackend(std::make_unique<LinuxOsBackend>(std::make_unique<FakeSpawner>(spawned)));
    os.settings().set("storeAddress", "https://store.example.com");
  }
  LinuxOsBackend& backend() { return dynamic_cast<LinuxOsBackend&>(os.backend()); }
  std::size_t errors() const { return const_cast<World&>(world).log().errorCount(); }
};

TEST_F(LinuxBackend, HostileSettingsReachXdgOpenAsOneEncodedArgument) {
  struct Case {
    const char* studio;
    const char* expectedUrl;
  };
  const Case cases[] = {
      {"Quarry Games", "https://store.example.com/store/apps/developer?id=Quarry%20Games"},
      {"a&b=c", "https://store.example.com/store/apps/developer?id=a%26b%3Dc"},
      {"\"; xdg-open evil",
       "https://store.example.com/store/apps/developer?id=%22%3B%20xdg-open%20evil"},
      {"x'\n$(reboot)", "https://store.example.com/store/apps/developer?id=x%27%0A%24%28reboot%29"},
  };
  for (const Case& c : cases) {
    spawned.spawned.clear();
    os.settings().set("studioName", c.studio);
    os::openUrl(os::setting("storeAddress"), "/store/apps/developer",
                {{"id", os::setting("studioName")}});
    ASSERT_EQ(spawned.spawned.size(), 1u) << c.studio;
    // Exactly the launcher and the URL: no "sh", no "-c", nothing split on spaces.
    EXPECT_THAT(spawned.spawned[0], ElementsAre("xdg-open", c.expectedUrl));
  }
  EXPECT_EQ(errors(), 0u);
}

TEST_F(LinuxBackend, RefusedAddressesStartNothingAndLogAnError) {
  const char* refused[] = {
      "http://store.example.com",    "https://store.example.com;reboot", "https://a b",
      "https://x@store.example.com", "https://store.example.com\n",      ""};
  for (const char* address : refused) {
    const std::size_t before = errors();
    os::openUrl(address, "/store/apps/details", {{"id", "com.quarrygames.quarry"}});
    EXPECT_EQ(errors(), before + 1) << address;
  }
  EXPECT_TRUE(spawned.spawned.empty());
  EXPECT_TRUE(logged(
      "os: refused to open a page: not an https address (address \"http://store.example.com\", "
      "path \"/store/apps/details\")"));
}

TEST_F(LinuxBackend, MissingLauncherIsOneErrorAndPlayGoesOn) {
  spawned.failWith = ENOENT;
  os::openUrl("https://store.example.com", "/store/apps/details",
              {{"id", "com.quarrygames.quarry"}});
  EXPECT_EQ(errors(), 1u);
  EXPECT_TRUE(world.log().contains(
      "os: cannot open https://store.example.com/store/apps/details?id=com.quarrygames.quarry: "
      "xdg-open could not be started",
      true));
  EXPECT_EQ(backend().running(), 0u);
  tick(3);
  EXPECT_EQ(errors(), 1u);
}

TEST_F(LinuxBackend, ChildrenAreCollectedAtFrameEndsWithoutWaiting) {
  os::openUrl("https://store.example.com", "/a", {});
  os::openUrl("https://store.example.com", "/b", {});
  ASSERT_EQ(backend().running(), 2u);
  tick();  // still running: looked at, not waited for
  EXPECT_EQ(backend().running(), 2u);
  EXPECT_GT(spawned.reapCalls, 0);
  spawned.exited[1001] = 0;
  tick();
  EXPECT_EQ(backend().running(), 1u);
  EXPECT_EQ(errors(), 0u);
  // xdg-open ends with a failure status when no browser takes the URL: one error.
  spawned.exited[1002] = 3;
  tick(2);
  EXPECT_EQ(backend().running(), 0u);
  EXPECT_EQ(errors(), 1u);
  EXPECT_TRUE(logged(
      "os: cannot open https://store.example.com/b: xdg-open ended with status 3 (no browser?)"));
}

// The real spawner: arguments arrive byte for byte as given, which a shell would not do.
TEST(PosixSpawnerTest, PassesArgumentsLiterallyAndCollectsTheChild) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("quarry-spawn-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string name = "a;b c&$(d)'e\"";
  PosixSpawner spawner;
  const int pid = spawner.spawn({"touch", (dir / name).string()});
  ASSERT_GT(pid, 0);
  int status = -1;
  ProcessSpawner::Reap r = ProcessSpawner::Reap::Running;
  for (int i = 0; i < 5000 && r == ProcessSpawner::Reap::Running; ++i) {
    r = spawner.reap(pid, status);
    if (r == ProcessSpawner::Reap::Running) ::usleep(1000);
  }
  ASSERT_EQ(r, ProcessSpawner::Reap::Exited);
  EXPECT_EQ(status, 0);
  // One file with exactly that name, nothing else created.
  std::vector<std::string> made;
  for (const auto& e : fs::directory_iterator(dir)) made.push_back(e.path().filename().string());
  EXPECT_THAT(made, ElementsAre(name));
  EXPECT_EQ(spawner.reap(pid, status), ProcessSpawner::Reap::Gone);
  fs::remove_all(dir);
}

TEST(PosixSpawnerTest, AProgramThatIsNotThereIsReportedNotStarted) {
  PosixSpawner spawner;
  EXPECT_EQ(spawner.spawn({"quarry-no-such-launcher-xyz", "https://store.example.com"}), -ENOENT);
  EXPECT_EQ(spawner.spawn({}), -EINVAL);
}

}  // namespace
}  // namespace quarry::test
