/*
 * Starts the table client from the lobby's argument. It claims the single instance, sets up
 * layout, pictures and input, and parses the launch arguments. It then builds the login frame,
 * opens the connection, finds the lobby window and listens for its messages. Each failure shows or
 * logs its reason, ends the program with an exit code and makes the start-up return false.
 */
#include "transport/startup.h"

#include <cstdio>

#include "play/play_action.h"
#include "settlement/settlement_windows.h"
#include "table/handlers.h"
#include "table/table_state.h"
#include "transport/connection.h"
#include "transport/gbk.h"
#include "transport/lobby_link.h"
#include "transport/pump.h"
#include "ui/layout.h"
#include "ui/main_buttons.h"
#include "ui/pictures.h"
#include "ui/ticker.h"

namespace vorlan {
namespace {

// Writes each character as its one-byte code; false for a double-byte one.
bool WriteOneBytePerChar(Frame& f, std::size_t at, const std::string& text) {
  // Stops at the first character that is not one byte in GBK or would land past the frame's end;
  // bytes already written stay in place.
  for (std::string_view ch : SplitChars(text)) {
    std::string code = CharToGbk(ch);
    if (code.size() != 1 || at >= kFrameSize) return false;
    f[at++] = static_cast<uint8_t>(code[0]);
  }
  return true;
}

void SetInitialState(Table& t) {
  t.turnSeconds = 10;
  t.autoPlay = false;
  t.deferUserLeft = false;
  ChooseLayout(t);
  // Every pump job slot is cleared before anything can arm one.
  for (PumpJob& job : t.jobs) job = PumpJob{};
  BuildPictureTables(t);
  LayoutTable(t);
  LoadTablePictures(t);
  ShowMainButtons(t);
  RegisterMainButtonInput(t);
  RegisterSettlementInput(t);
  ResetTableForHand(t);
  t.window.w("LblShuffle").caption = kShuffleTexts[0];
  ResetStartButton(t);
  RegisterPlayInput(t);
}

bool FailStartup(Table& t, const std::string& reason) {
  std::fprintf(stderr, "vorlan: cannot start: %s\n", reason.c_str());
  // ReturnToLobby is called only while t.ended is unset.
  if (!t.ended) ReturnToLobby(t);
  EndProgram(t, kExitBadArgument);
  return false;
}

void SetRoomLabel(Table& t) {
  Widget& room = t.window.w("Location");
  room.caption = t.args.roomName;
  if (t.scaleX != 1.0) room.fontSize = 10;
  // The reduced-screen font size of 10 is set first, and a name longer than 10 characters then
  // loses 2 more, giving 8 on a reduced screen.
  if (SplitChars(t.args.roomName).size() > 10) room.fontSize -= 2;
}

}  // namespace

std::optional<Frame> BuildLoginFrame(const std::string& account, const std::string& key) {
  Frame f = MakeFrame(MsgType::Login);
  // Byte 14 = 1 is the login mark.
  f[14] = 1;
  if (!WriteOneBytePerChar(f, 16, account) || !WriteOneBytePerChar(f, 32, key)) return std::nullopt;
  return f;
}

bool TableStartup(Table& t, const std::string& argument) {
  for (SeatRecord& s : t.seats) s.tallyA = s.tallyB = s.tallyC = 0;
  // The rings are reset here, which is why OpenConnection below is told not to reset them.
  ResetRings(t);
  if (!t.platform.claimInstance()) {
    t.platform.dialogs.MessageBox("Vorlan已经运行！", "警告");
    ReturnToLobby(t);
    EndProgram(t, kExitSecondInstance);
    return false;
  }
  SetInitialState(t);

  LaunchError error;
  std::optional<LaunchArgs> args;
  {
    std::string trimmed = argument;
    auto notBlank = trimmed.find_first_not_of(" \t\r\n");
    // An argument of nothing but blanks gets its own message box and never reaches the parser.
    if (notBlank == std::string::npos) {
      t.platform.dialogs.MessageBox("本游戏需从游戏大厅中启动！", "警告");
      std::fprintf(stderr, "vorlan: cannot start: no argument; start the table from the lobby\n");
      EndProgram(t, kExitBadArgument);
      return false;
    }
    args = ParseLaunchArgs(argument, &error);
  }
  if (!args) return FailStartup(t, error.reason);
  t.args = *args;
  // A port number is required only when no proxy is used (proxyType 0).
  if (t.args.proxyType == 0 && t.args.serverPort <= 0) {
    return FailStartup(t, "field 4 (server port) is not a port number");
  }
  SetRoomLabel(t);

  SetTickerLine(t, 0, "正在连接服务器...");
  SetBongEnabled(t, false);
  std::optional<Frame> login = BuildLoginFrame(t.args.accountName, t.args.sessionKey);
  if (!login) {
    return FailStartup(t, "the account name or session key holds a character that needs two bytes");
  }
  t.loginFrame = *login;

  OpenConnection(t, /*resetRings=*/false);

  if (t.args.captionMode == 1) {
    t.window.caption = t.args.tableCaption;
    t.turnSeconds = 1;
    t.autoPlay = false;
    t.lobbyWindowTitle = t.args.lobbyTitle;
  } else {
    t.lobbyWindowTitle = "Corvane";
  }
  // If t.ended is set after ReturnToLobby, the lobby window is taken to be missing.
  ReturnToLobby(t);
  if (t.ended) {
    std::fprintf(stderr, "vorlan: the lobby window \"%s\" is not open\n", t.lobbyWindowTitle.c_str());
    return false;
  }
  t.window.visible = true;
  t.window.minimised = false;

  t.seats[0].seatBit = 0;
  t.seats[0].name = t.args.accountName;
  if (t.args.watchSeatWord) t.players[0].seatWord = *t.args.watchSeatWord;
  t.reconnected = false;
  // The listener captures the table by reference, so the table must outlive the window's listener.
  t.platform.windows.Listen(t.window.caption, [&t](WindowMessage m) { LobbyHook(t, m); });
  return true;
}

}  // namespace vorlan
