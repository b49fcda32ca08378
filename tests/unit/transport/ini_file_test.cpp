/*
 * Tests IniFile against a real file kept in a temporary directory for each test. Content reads the
 * raw bytes back so that section layout and CRLF endings can be compared exactly, and GetIniKey is
 * checked against files written either by WriteIniKey or by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "transport/ini_file.h"

namespace vorlan {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name make each directory unique, and TearDown removes it.
    dir = std::filesystem::temp_directory_path() /
          ("vorlan-ini-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    ini.path = (dir / "info.qb").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Content() {
    // Binary mode keeps the \r\n bytes untranslated.
    std::ifstream in(ini.path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir;
  IniFile ini;
};

TEST_F(IniFileTest, WritesCreateAndReplace) {
  // The first write creates the file, with a section header, the key and CRLF line ends.
  ini.WriteIniKey("1", "name0", "alice");
  EXPECT_EQ(Content(), "[1]\r\nname0=alice\r\n");
  ini.WriteIniKey("1", "name0", "bob");
  ini.WriteIniKey("1", "score0", "-12");
  ini.WriteIniKey("2", "name0", "张三");
  // Writing an existing key replaces it in place, a new key is appended to its section, and a new
  // section is added at the end.
  EXPECT_EQ(Content(), "[1]\r\nname0=bob\r\nscore0=-12\r\n[2]\r\nname0=张三\r\n");
  EXPECT_EQ(ini.GetIniKey("1", "name0"), "bob");
  EXPECT_EQ(ini.GetIniKey("2", "NAME0"), "张三") << "names compare without case";
}

TEST_F(IniFileTest, ReadsLikeTheProfileReader) {
  // The file uses bare LF line ends. Blanks around keys and values are trimmed, and the quoted
  // value reads as "quoted", without the quotes or the blanks inside them.
  std::ofstream(ini.path, std::ios::binary)
      << "[a]\nplain=x\n padded =   two blanks  \nquoted=\"  quoted\"\nempty=\n"
      << "long=" << std::string(1500, 'z') << "\n[b]\nplain=other\n";
  struct Case {
    const char *section, *key, *value;
  } cases[] = {
      {"a", "plain", "x"},     {"a", "padded", "two blanks"}, {"a", "quoted", "quoted"},
      {"a", "empty", ""},      {"a", "missing", ""},          {"b", "plain", "other"},
      {"c", "plain", ""},
  };
  // A missing key or a missing section reads as empty.
  for (const Case& c : cases) EXPECT_EQ(ini.GetIniKey(c.section, c.key), c.value) << c.key;
  // A 1500-character value is cut to 1023 characters.
  EXPECT_EQ(ini.GetIniKey("a", "long"), std::string(1023, 'z'));
}

TEST_F(IniFileTest, MissingFileReadsEmpty) {
  EXPECT_EQ(ini.GetIniKey("1", "x"), "");
  // The path points into directories that do not exist, so the write fails silently and the read
  // still gives empty.
  ini.path = (dir / "no" / "such" / "dir.qb").string();
  ini.WriteIniKey("1", "x", "y");  // not reported, nothing thrown
  EXPECT_EQ(ini.GetIniKey("1", "x"), "");
}

}  // namespace
}  // namespace vorlan
