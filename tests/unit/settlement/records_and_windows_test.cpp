// The hand record file, the player information window and the leave dialogs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "settlement/hand_record.h"
#include "settlement_fixture.h"
#include "transport/ini_file.h"

namespace vorlan::testing {
namespace {

using Lines = std::vector<std::string>;

// List(j) is the j-th State widget of the Score form; File opens the hand record at the fixture's
// path.
class HandRecordTest : public SettlementFixture {
 protected:
  Widget& List(int j) { return t().forms["Score"].w("State", j); }
  IniFile File() {
    IniFile ini;
    ini.path = HandRecordPath(t());
    return ini;
  }
};

// Hand 3 is written to section juNum:3. The colour is stored as a single number: Color{0,0,255}
// gives 255×65536 = 16711680, so the third component is the high byte.
TEST_F(HandRecordTest, KeysAreWrittenInTheirExactForms) {
  EXPECT_EQ(LineKey(3, 12), "count( 3 )( 12 )");
  EXPECT_EQ(ColourKey(2), "count( 2 ) ForeColor");
  t().settlement.scoreNames[4] = "小李";
  t().settlement.scoreFaces[4] = "13";
  List(0).items = {"a", " ", "  本盘赢", "d", "e"};
  List(0).color = Color{0, 0, 255};
  WriteHandRecord(t(), 3);
  IniFile ini = File();
  EXPECT_EQ(ini.GetIniKey("juNum:3", "name( 4 )"), "小李");
  EXPECT_EQ(ini.GetIniKey("juNum:3", "PicIndex( 4 )"), "13");
  // Five items give count 5, and slot 5, past the end, reads empty.
  EXPECT_EQ(ini.GetIniKey("juNum:3", "count( 0 )"), "5");
  EXPECT_EQ(ini.GetIniKey("juNum:3", "count( 0 )( 4 )"), "e");
  EXPECT_EQ(ini.GetIniKey("juNum:3", "count( 0 )( 5 )"), "");
  // List 11 was never filled but still gets an explicit count of 0, while a missing key reads
  // empty.
  EXPECT_EQ(ini.GetIniKey("juNum:3", "count( 11 )"), "0");
  EXPECT_EQ(ini.GetIniKey("juNum:3", "count( 0 ) ForeColor"), "16711680");
}

// The lists are changed after writing, then read back. The file's count sets each list, so list 4
// shrinks from six items to two and list 7 empties. Colour and name come back too.
TEST_F(HandRecordTest, ReadingMakesEachListHoldTheFilesCount) {
  List(0).items = {"a", " ", "  本盘赢"};
  List(0).color = Color{255, 0, 0};
  List(4).items = {"x", "y"};
  t().settlement.scoreNames[0] = "甲";
  WriteHandRecord(t(), 1);

  List(0).items.clear();
  List(0).color = Color{};
  List(4).items = {"1", "2", "3", "4", "5", "6"};
  List(7).items = {"stays?"};
  t().forms["Score"].w("ID", 0).caption.clear();
  ReadHandRecord(t(), 1);
  // A single space comes back empty and is shown as one space; leading
  // blanks are gone.
  EXPECT_EQ(List(0).items, (Lines{"a", " ", "本盘赢"}));
  // The colour is restored from its stored number.
  EXPECT_EQ(List(0).color, (Color{255, 0, 0}));
  EXPECT_EQ(List(4).items, (Lines{"x", "y"}));
  EXPECT_TRUE(List(7).items.empty());
  // The seat 0 ID caption is filled from the stored name.
  EXPECT_EQ(t().forms["Score"].w("ID", 0).caption, "甲");

  // A longer list in the file grows the list again.
  List(4).items.clear();
  // Reading again after a clear refills list 4 from the file.
  ReadHandRecord(t(), 1);
  EXPECT_EQ(List(4).items, (Lines{"x", "y"}));
}

// Only list 0's count is in the file. Reading stops at the first missing count, so list 1 and list
// 2's colour keep their values. Reading hand 0 leaves every list untouched.
TEST_F(HandRecordTest, MissingCountStopsAndHandZeroDoesNothing) {
  IniFile ini = File();
  ini.WriteIniKey("juNum:2", "count( 0 )", "1");
  ini.WriteIniKey("juNum:2", "count( 0 )( 0 )", "only");
  List(0).items = {"old"};
  List(1).items = {"kept"};
  List(2).color = Color{1, 2, 3};
  ReadHandRecord(t(), 2);
  EXPECT_EQ(List(0).items, Lines{"only"});
  EXPECT_EQ(List(1).items, Lines{"kept"});
  EXPECT_EQ(List(2).color, (Color{1, 2, 3}));

  List(0).items = {"as it was"};
  ReadHandRecord(t(), 0);
  EXPECT_EQ(List(0).items, Lines{"as it was"});
}

// Line breaks and NUL bytes are stripped from names and items, so none can start a key or section
// of its own. sizeof minus one keeps the embedded NUL and drops the terminator. The raw text check
// finds the fake heading directly after the name, on the same line.
TEST_F(HandRecordTest, NamesFromTheWireCannotWriteLinesOfTheirOwn) {
  t().settlement.scoreNames[0] = "阿强\r\n[juNum:2]\r\nname( 0 )=假冒";
  const char forged[] = "乙\0count( 0 )=4096";
  t().settlement.scoreNames[1] = std::string(forged, sizeof forged - 1);
  List(0).items = {"本盘赢\ncount( 1 )=9"};
  WriteHandRecord(t(), 1);

  std::ifstream file(HandRecordPath(t()), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_EQ(text.find("[juNum:2]"), text.find("阿强") + std::string("阿强").size())
      << "the forged heading stays inside the name's line";
  IniFile ini = File();
  EXPECT_EQ(ini.GetIniKey("juNum:1", "name( 0 )"), "阿强[juNum:2]name( 0 )=假冒");
  EXPECT_EQ(ini.GetIniKey("juNum:1", "name( 1 )"), "乙count( 0 )=4096");
  EXPECT_EQ(ini.GetIniKey("juNum:1", "count( 0 )"), "1");
  // The item holding a newline did not create a count for list 1.
  EXPECT_EQ(ini.GetIniKey("juNum:1", "count( 1 )"), "0");
  EXPECT_EQ(ini.GetIniKey("juNum:2", "name( 0 )"), "") << "no second section";

  t().forms["Score"].w("ID", 0).caption = "甲";
  // Reading a hand with no section clears the seat 0 caption to empty.
  ReadHandRecord(t(), 2);
  EXPECT_EQ(t().forms["Score"].w("ID", 0).caption, "");
}

// kRecordLinesPerList limits both sides. Writing keeps the first lines, and reading caps a forged
// count of 4096 in all twelve lists.
TEST_F(HandRecordTest, CountsAreHeldToWhatARecordHolds) {
  // Written: a list longer than a record holds keeps its first lines.
  List(3).items.assign(kRecordLinesPerList + 30, "行");
  WriteHandRecord(t(), 1);
  EXPECT_EQ(File().GetIniKey("juNum:1", "count( 3 )"), std::to_string(kRecordLinesPerList));

  // Read: a forged count in every list makes no list longer than that.
  IniFile ini = File();
  for (int j = 0; j < 12; ++j) ini.WriteIniKey("juNum:2", CountKey(j), "4096");
  ini.WriteIniKey("juNum:2", LineKey(5, 0), "first");
  ReadHandRecord(t(), 2);
  for (int j = 0; j < 12; ++j) EXPECT_EQ(List(j).items.size(), kRecordLinesPerList) << j;
  EXPECT_EQ(List(5).items[0], "first");
  // A line absent from the file comes back as one space.
  EXPECT_EQ(List(5).items[1], " ");
}

// The fixture's hand leaves the Score window shown, so the first toggle hides it. The second
// toggle shows it and reloads list 0 from the file. Teardown deletes the file, resets the record
// number and clears the Hero Num list.
TEST_F(HandRecordTest, ScoreButtonShowsTheLastHandAndTheTeardownDeletesTheFile) {
  Hand(Result{});
  ASSERT_TRUE(std::filesystem::exists(HandRecordPath(t())));
  ToggleScoreWindow(t());
  EXPECT_FALSE(t().forms["Score"].visible);
  List(0).items.clear();
  ToggleScoreWindow(t());
  EXPECT_TRUE(t().forms["Score"].visible);
  EXPECT_EQ(List(0).items.front(), "房间底金：100金币");
  TeardownSession(t());
  EXPECT_FALSE(std::filesystem::exists(HandRecordPath(t())));
  EXPECT_EQ(t().settlement.handRecordNumber, 0);
  EXPECT_TRUE(t().forms["Hero"].w("Num").items.empty());
}

class InformationTest : public SettlementFixture {};

// The side position shows title, gold and level in rows 1, 2 and 4. The top position shows sex,
// location and credit instead, with sex 0 shown as the female caption.
TEST_F(InformationTest, CaptionsAndValuesFollowThePosition) {
  PlayerInfo& side = t().table.players[1];
  side.title = "大侠";
  side.gold = 1234;
  side.levelName = "第三级";
  PlayerInfo& top = t().table.players[2];
  top.sex = 0;
  top.location = "上海";
  top.credit = 88;
  Form& info = t().forms["Information"];
  auto row = [&](int r) { return std::pair{info.w("Label", r).caption, info.w("Inf", r).caption}; };

  ShowPlayerInfo(t(), 1);
  ASSERT_TRUE(info.visible);
  EXPECT_EQ(row(1), (std::pair<std::string, std::string>{"头    衔", "大侠"}));
  EXPECT_EQ(row(2), (std::pair<std::string, std::string>{"当前现金", "1234"}));
  EXPECT_EQ(row(4), (std::pair<std::string, std::string>{"当前级别", "第三级"}));

  // Another hover changes nothing until the window has been hidden.
  ShowPlayerInfo(t(), 2);
  // While the window is visible, another show leaves the captions as they were; a hover on the
  // table surface hides it.
  EXPECT_EQ(row(1).first, "头    衔");
  OnTableSurfaceHover(t());
  EXPECT_FALSE(info.visible);
  ShowPlayerInfo(t(), 2);
  EXPECT_EQ(row(1), (std::pair<std::string, std::string>{"性    别", "女"}));
  EXPECT_EQ(row(2), (std::pair<std::string, std::string>{"所 在 地", "上海"}));
  EXPECT_EQ(row(4), (std::pair<std::string, std::string>{"信 用 度", "88"}));
  EXPECT_EQ(row(0).second, "玩家2");
}

// The expected position is the Pic1 offset converted by kTwipsPerPixel and added to the window's.
// Positions 3 and 4 use whole thirds of the width, so a width of 100 gives 33 and 66. A seat with
// an empty nickname shows no window.
TEST_F(InformationTest, PlacementByPositionAndEmptySeats) {
  const Widget& table = t().window.w("Pic1");
  Form& info = t().forms["Information"];
  struct Case {
    int position;
    double dx, dy;
  } cases[] = {{0, 0, 0.42 * table.height},
               {1, 0, 0.48 * table.height},
               {3, static_cast<double>(static_cast<long>(table.width) / 3), 0.11 * table.height},
               {4, static_cast<double>(static_cast<long>(2 * table.width) / 3), 0.11 * table.height},
               {5, 0.78 * table.width, 0.48 * table.height}};
  for (const Case& c : cases) {
    info.Hide();
    ShowPlayerInfo(t(), c.position);
    EXPECT_EQ(info.left, t().window.left + static_cast<int>((table.left + c.dx) * kTwipsPerPixel))
        << c.position;
    EXPECT_EQ(info.top, t().window.top + static_cast<int>((table.top + c.dy) * kTwipsPerPixel))
        << c.position;
  }
  info.Hide();
  t().table.players[3].nickname.clear();
  ShowPlayerInfo(t(), 3);
  EXPECT_FALSE(info.visible);
}

// Warning is the frmExit warning label; Escape sends an Escape key to the Table form.
class LeaveTest : public SettlementFixture {
 protected:
  Widget& Warning() { return t().forms["frmExit"].w("Label2"); }
  void Escape() {
    KeyEvent k;
    k.key = kKeyEscape;
    t().input.Key(t(), "Table", k);
  }
};

// The dialog always opens, and only the warning varies. A running hand not being watched warns
// with one text. Between hands of a started game that is not free to leave, the text depends on
// the trigger. No warning shows before the first deal, when leaving is free, or when watching.
TEST_F(LeaveTest, WarningsFollowTheStateOfTheGame) {
  struct Case {
    const char* name;
    bool handRunning, watching, leaveIsFree, gameStarted;
    LeaveTrigger trigger;
    const char* warning;  // nullptr: hidden
  } cases[] = {
      {"during a hand", true, false, false, true, LeaveTrigger::EscapeKey, "游戏正在进行，逃跑会扣分！"},
      {"between hands, escape", false, false, false, true, LeaveTrigger::EscapeKey, "本局未结束，逃跑会扣分"},
      {"between hands, exit button", false, false, false, true, LeaveTrigger::ExitButton,
       "本局未结束，退出会扣分！"},
      {"before the first deal", false, false, false, false, LeaveTrigger::EscapeKey, nullptr},
      {"game over", false, false, true, true, LeaveTrigger::ExitButton, nullptr},
      {"watching a hand", true, true, false, false, LeaveTrigger::EscapeKey, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t().forms["frmExit"].Hide();
    t().table.handRunning = c.handRunning;
    t().link.args.watchingMode = c.watching;
    t().table.leaveIsFree = c.leaveIsFree;
    t().table.gameStarted = c.gameStarted;
    ShowLeaveDialog(t(), c.trigger);
    ASSERT_TRUE(t().forms["frmExit"].visible);
    EXPECT_EQ(Warning().visible, c.warning != nullptr);
    if (c.warning) EXPECT_EQ(Warning().caption, c.warning);
  }
}

// Escape opens and closes the dialog in turn; the third press opens it again, and cancel closes it
// without ending the hand.
TEST_F(LeaveTest, EscapeTogglesAndStayCloses) {
  t().table.handRunning = true;
  Escape();
  EXPECT_TRUE(t().forms["frmExit"].visible);
  EXPECT_EQ(Warning().caption, "游戏正在进行，逃跑会扣分！");
  Escape();
  EXPECT_FALSE(t().forms["frmExit"].visible);
  Escape();
  t().input.Mouse(t(), "frmExit", "pbCancel", 0, MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  EXPECT_FALSE(t().forms["frmExit"].visible);
  EXPECT_TRUE(t().table.handRunning);
}

// The leave button sends exactly one frame: type 16, sub-code 0, seat byte 1. It deletes the
// record, hides the dialog, minimises the window and restores through a system command, with no
// exit code set.
TEST_F(LeaveTest, LeaveSendsTheLeaveFrameAndReturnsToTheLobby) {
  Hand(Result{});
  ASSERT_TRUE(std::filesystem::exists(HandRecordPath(t())));
  fp.socket.ClearSent();
  ShowLeaveDialog(t(), LeaveTrigger::ExitButton);
  t().input.Mouse(t(), "frmExit", "pbCloseMe", 0, MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  const std::vector<Frame> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][kTypeByte], 16);
  EXPECT_EQ(sent[0][kSubCodeByte], 0);
  EXPECT_EQ(sent[0][kSeatByte], 1);
  EXPECT_FALSE(std::filesystem::exists(HandRecordPath(t())));
  EXPECT_FALSE(t().forms["frmExit"].visible);
  EXPECT_TRUE(t().window.minimised);
  EXPECT_EQ(SysCommands().back(), kScRestore);
  EXPECT_FALSE(fp.loop.exitCode().has_value());
}

// A session-ended frame shows the removal dialog with its text after three ticks. Cancel hides it
// and keeps the window; OK with no lobby open exits with kExitNoLobby.
TEST_F(LeaveTest, RemovalDialogOkReturnsCancelKeepsTheTable) {
  Frame ended = EncodeSessionEnded({"您被请出了游戏"});
  Receive(ended);
  Tick(3);
  Form& dialog = t().forms["frmOtherExit"];
  ASSERT_TRUE(dialog.visible);
  EXPECT_EQ(dialog.w("Label1").caption, "您被请出了游戏");
  t().input.Mouse(t(), "frmOtherExit", "imgCancel", 0, MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  EXPECT_FALSE(dialog.visible);
  EXPECT_FALSE(t().window.minimised);

  dialog.Show();
  fp.windows.open.erase(kLobby);
  t().input.Mouse(t(), "frmOtherExit", "imgOK", 0, MouseEvent{MouseEvent::Kind::Press, MouseButton::Left});
  EXPECT_FALSE(dialog.visible);
  EXPECT_EQ(fp.loop.exitCode(), kExitNoLobby);
}

}  // namespace
}  // namespace vorlan::testing
