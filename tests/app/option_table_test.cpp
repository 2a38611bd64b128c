// SPDX-License-Identifier: MIT
// The one table of options: --help and the usage are written from it, and the README's
// block of the executable and the manual page name exactly its options, each with its
// argument, so that a new flag cannot be left out of one of them.

#include "app/option_table.h"

#include <gmock/gmock.h>

#include <regex>
#include <set>
#include <sstream>

#include "support/file_text.h"

namespace quarry::app {
namespace {

using ::testing::HasSubstr;

/// The argument as documents write it: "DIR" for "[DIR]".
std::string bareArgument(const OptionSpec& o) {
  std::string a = o.argument ? o.argument : "";
  std::erase(a, '[');
  std::erase(a, ']');
  return a;
}

std::set<std::string> tableNames() {
  std::set<std::string> names;
  for (const OptionSpec& o : optionTable()) names.insert(o.name);
  return names;
}

/// Every "--word" in `text`.
std::set<std::string> flagsIn(const std::string& text) {
  std::set<std::string> out;
  const std::regex flag("--[a-z][a-z-]*[a-z]");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), flag); it != std::sregex_iterator();
       ++it)
    out.insert(it->str());
  return out;
}

TEST(OptionTable, HelpAndUsageAreWrittenFromIt) {
  const std::string help = helpText(), use = usage();
  EXPECT_TRUE(help.starts_with(use));
  EXPECT_EQ(flagsIn(help), tableNames()) << help;
  EXPECT_EQ(flagsIn(use), tableNames()) << use;
  for (const OptionSpec& o : optionTable()) {
    SCOPED_TRACE(o.name);
    const std::string withArg = o.argument ? std::string(o.name) + " " + o.argument : o.name;
    EXPECT_THAT(help, HasSubstr("  " + std::string(o.alias ? o.alias + std::string(", ") : "") +
                                withArg + " "));
    EXPECT_THAT(help, HasSubstr(std::string(o.help).substr(0, std::string(o.help).find('\n'))));
    EXPECT_NE(o.modes, 0u) << "goes with no run";
    EXPECT_EQ(findOption(o.name), &o);
    if (o.alias) {
      EXPECT_EQ(findOption(o.alias), &o);
    }
  }
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 79u) << "too wide for a terminal: " << line;
}

TEST(OptionTable, TheReadmeBlockNamesEveryOptionWithItsArgument) {
  const std::string readme = test::fileText(QUARRY_SOURCE_DIR "/README.md");
  const auto start = readme.find("## The executable\n");
  ASSERT_NE(start, std::string::npos);
  // The indented block after the heading.
  std::istringstream lines(readme.substr(start));
  std::string block, line;
  std::getline(lines, line);
  bool inBlock = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("    ")) {
      inBlock = true;
      block += line + "\n";
    } else if (inBlock && !line.empty()) {
      break;
    }
  }
  EXPECT_EQ(flagsIn(block), tableNames()) << block;
  for (const OptionSpec& o : optionTable()) {
    if (o.argument) {
      EXPECT_THAT(block, HasSubstr(std::string(o.name) + " " + o.argument)) << o.name;
    }
  }
}

TEST(OptionTable, TheManualPageDescribesEveryOptionWithItsArgument) {
  const std::string page = test::fileText(QUARRY_SOURCE_DIR "/packaging/quarry.6");
  const auto start = page.find("\n.SH OPTIONS\n");
  ASSERT_NE(start, std::string::npos);
  const auto end = page.find("\n.SH ", start + 1);
  std::string options = page.substr(start, end - start);
  // roff writes a minus as "\-".
  options = std::regex_replace(options, std::regex(R"(\\-)"), "-");
  // Each entry: ".TP", then a line that names the option (and its argument).
  std::map<std::string, std::string> heads;
  std::istringstream lines(options);
  for (std::string line, head; std::getline(lines, line);) {
    if (line != ".TP" || !std::getline(lines, head)) continue;
    for (const std::string& name : flagsIn(head)) heads[name] = head;
  }
  std::set<std::string> described;
  for (const auto& [name, head] : heads) described.insert(name);
  EXPECT_EQ(described, tableNames()) << options;
  for (const OptionSpec& o : optionTable()) {
    if (!o.argument || !heads.contains(o.name)) continue;
    EXPECT_THAT(heads[o.name], HasSubstr(bareArgument(o))) << o.name;
  }
}

}  // namespace
}  // namespace quarry::app
