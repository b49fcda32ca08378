// The program folder and the data beside it, for a program started from the
// build tree, through the links an install makes, and through a chain of
// links, from an unrelated working folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Printed {
  std::string programDir, dataDir;
};

Printed RunProgram(const fs::path& program, const fs::path& workingDir) {
  const std::string command = "cd '" + workingDir.string() + "' && '" + program.string() + "'";
  Printed out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> line{};
  if (fgets(line.data(), line.size(), pipe)) out.programDir = line.data();
  if (fgets(line.data(), line.size(), pipe)) out.dataDir = line.data();
  pclose(pipe);
  for (std::string* s : {&out.programDir, &out.dataDir}) {
    if (!s->empty() && s->back() == '\n') s->pop_back();
  }
  return out;
}

std::string ReadWordList(const std::string& dataDir) {
  std::ifstream in(dataDir + "/chat_words.txt");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An install's layout in a temp folder: the program in lib/vorlan/bin, the
// data in share/vorlan/common with a link to it from lib/vorlan/common, and
// the link bin/NAME that the PATH finds.
class InstalledLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorlan-paths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = fs::canonical(pattern);
    fs::create_directories(root / "lib/vorlan/bin");
    fs::create_directories(root / "share/vorlan/common");
    fs::create_directories(root / "bin");
    fs::create_directories(root / "elsewhere");
    fs::copy_file(PRINT_PROGRAM_PATHS, root / "lib/vorlan/bin/program");
    std::ofstream(root / "share/vorlan/common/chat_words.txt") << "installed word list\n";
    fs::create_symlink("../../share/vorlan/common", root / "lib/vorlan/common");
    fs::create_symlink("../lib/vorlan/bin/program", root / "bin/program");
    // A link to the link, as alternatives or a user's own ~/bin would make.
    fs::create_symlink(root / "bin/program", root / "elsewhere/chained");
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
};

TEST_F(InstalledLayout, EveryWayInFindsTheProgramFolderAndItsData) {
  struct Case {
    const char* name;
    fs::path program;
  };
  const Case cases[] = {
      {"the program file itself", root / "lib/vorlan/bin/program"},
      {"the relative link on the PATH", root / "bin/program"},
      {"a link to that link", root / "elsewhere/chained"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Printed printed = RunProgram(c.program, root / "elsewhere");
    EXPECT_EQ(printed.programDir, (root / "lib/vorlan/bin").string());
    EXPECT_EQ(ReadWordList(printed.dataDir), "installed word list\n") << printed.dataDir;
  }
}

TEST(BuildTree, TheProgramInBinReadsCommonBesideIt) {
  const fs::path program = fs::canonical(PRINT_PROGRAM_PATHS);
  const fs::path buildDir = program.parent_path().parent_path();
  char pattern[] = "/tmp/vorlan-paths-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path link = fs::path(pattern) / "program";
  fs::create_symlink(program, link);
  for (const fs::path& way : {program, link}) {
    SCOPED_TRACE(way.string());
    const Printed printed = RunProgram(way, pattern);
    EXPECT_EQ(printed.programDir, (buildDir / "bin").string());
    EXPECT_TRUE(fs::exists(printed.dataDir + "/chat_words.txt")) << printed.dataDir;
    EXPECT_EQ(fs::canonical(printed.dataDir), buildDir / "common");
  }
  fs::remove_all(pattern);
}

}  // namespace
