/*
 * Starts the table session, answers the lobby's window messages and takes the session down again.
 * TableStartup claims the single instance, sets the initial state, reads the lobby's argument,
 * builds the login frame, opens the connection, takes the captions, restores the lobby and only
 * then listens for the lobby's messages, which LobbyHook handles. TeardownSession brings the table
 * back to its unseated state, while OnTableWindowClosing ends the program. Each failed start-up
 * step prints its reason on stderr and ends the program with an exit status, and its false result
 * tells main to skip the event loop.
 */
#include "app/session.h"

#include <cstdio>

#include "app/connection.h"
#include "app/leave.h"
#include "app/lobby.h"
#include "app/pump_jobs.h"
#include "chat/chat_input.h"
#include "chat/speech_bubble.h"
#include "play/play_action.h"
#include "props/prop_host.h"
#include "protocol/gbk.h"
#include "settlement/hand_record.h"
#include "settlement/settlement_windows.h"
#include "sound/sound_calls.h"
#include "sound/sound_settings.h"
#include "table/clock.h"
#include "table/handlers.h"
#include "table/seats.h"
#include "transport/login_frame.h"
#include "ui/layout.h"
#include "ui/main_buttons.h"
#include "ui/model/widget_names.h"
#include "ui/pictures.h"
#include "ui/ticker.h"
#include "ui/window_chrome.h"

namespace vorlan {
namespace {

void SetInitialState(Table& t) {
  t.table.turnSeconds = 10;
  t.table.autoPlay = false;
  t.link.deferUserLeft = false;
  ChooseLayout(t);
  // Every pump job slot goes back to its default before the layout, pictures and input
  // registration below, so no job left from earlier runs on the first tick.
  for (PumpJob& job : t.link.jobs) job = PumpJob{};
  BuildPictureTables(t);
  LayoutTable(t);
  LoadTablePictures(t);
  PaintSkin(t);
  ShowMainButtons(t);
  RegisterMainButtonInput(t);
  RegisterWindowChromeInput(t);
  RegisterSettlementInput(t);
  RegisterSoundSettingsInput(t);
  ResetTableForHand(t);
  t.window.w(kShuffleText).caption = kShuffleTexts[0];
  ResetStartButton(t);
  RegisterPlayInput(t);
  SetUpChat(t);
  RegisterPropInput(t);
}

bool FailStartup(Table& t, const std::string& reason) {
  std::fprintf(stderr, "vorlan: cannot start: %s\n", reason.c_str());
  // ReturnToLobby is skipped once the program has already ended; it would itself end the program
  // when the lobby is gone.
  if (!t.ended) ReturnToLobby(t);
  EndProgram(t, kExitBadArgument);
  return false;
}

void SetRoomLabel(Table& t) {
  Widget& room = t.window.w(kRoomName);
  room.caption = t.link.args.roomName;
  // A scaled layout uses size 10, and a room name of more than 10 characters loses 2 more: 12
  // characters on a scaled layout give size 8.
  if (t.ui.scaleX != 1.0) room.fontSize = 10;
  if (SplitChars(t.link.args.roomName).size() > 10) room.fontSize -= 2;
}

// Reads the lobby's argument into the link; false when the start-up is to
// end (the reason shown and the exit status set).
bool ReadArgument(Table& t, const std::string& argument) {
  LaunchError error;
  std::optional<LaunchArgs> args;
  {
    std::string trimmed = argument;
    auto notBlank = trimmed.find_first_not_of(" \t\r\n");
    // An argument of only spaces, tabs or line ends counts as none: the player is told to start
    // from the lobby, and the lobby is not restored.
    if (notBlank == std::string::npos) {
      t.platform.dialogs.MessageBox("本游戏需从游戏大厅中启动！", "警告");
      std::fprintf(stderr, "vorlan: cannot start: no argument; start the table from the lobby\n");
      EndProgram(t, kExitBadArgument);
      return false;
    }
    // The untrimmed argument is parsed; the trimmed copy only serves the blank check above.
    args = ParseLaunchArgs(argument, &error);
  }
  if (!args) return FailStartup(t, error.reason);
  t.link.args = *args;
  const int proxyType = t.link.args.proxyType;
  // Proxy types 0 and 5 need a server port above zero, and type 5 also needs a proxy port; other
  // types pass here unchecked.
  if ((proxyType == 0 || proxyType == 5) && t.link.args.serverPort <= 0) {
    return FailStartup(t, "field 4 (server port) is not a port number");
  }
  if (proxyType == 5 && t.link.args.proxyPort <= 0) {
    return FailStartup(t, "field 8 (proxy port) is not a port number");
  }
  // Web pages go the way the game goes: a page must not learn the address
  // that the proxy hides.
  if (proxyType == 5) {
    t.platform.browser.SetProxy(t.link.args.proxyHost, static_cast<uint16_t>(t.link.args.proxyPort),
                                t.link.args.proxyUser, t.link.args.proxyPassword);
  }
  return true;
}

// The table's caption and the lobby window's title: the argument's when its
// caption mode is 1, else the defaults.
void TakeCaptions(Table& t) {
  if (t.link.args.captionMode == 1) {
    t.window.caption = t.link.args.tableCaption;
    // Caption mode 1 overrides the 10 turn seconds that SetInitialState set, giving 1.
    t.table.turnSeconds = 1;
    t.table.autoPlay = false;
    t.link.lobbyWindowTitle = t.link.args.lobbyTitle;
  } else {
    t.link.lobbyWindowTitle = "Corvane";
  }
  t.window.w(kTitleText).caption = t.window.caption;
}

}  // namespace

bool TableStartup(Table& t, const std::string& argument) {
  for (SeatRecord& s : t.table.seats) ClearTallies(s);
  ResetRings(t.link);
  // The instance is claimed before any state is set, so a second client ends with
  // kExitSecondInstance and leaves the first one's table untouched.
  if (!t.platform.claimInstance()) {
    t.platform.dialogs.MessageBox("Vorlan已经运行！", "警告");
    ReturnToLobby(t);
    EndProgram(t, kExitSecondInstance);
    return false;
  }
  SetInitialState(t);

  if (!ReadArgument(t, argument)) return false;
  SetRoomLabel(t);

  SetTickerLine(t, 0, "正在连接服务器...");
  // The pump starts off; opening the connection turns it on (StartProxy does so on the proxy
  // path).
  SetBongEnabled(t, false);
  std::optional<Frame> login = BuildLoginFrame(t.link.args.accountName, t.link.args.sessionKey);
  if (!login) {
    return FailStartup(t, "the account name or session key holds a character that needs two bytes");
  }
  t.link.loginFrame = *login;

  // The rings were already reset at the top of TableStartup.
  OpenConnection(t, /*resetRings=*/false);

  TakeCaptions(t);
  // Restoring the lobby also checks that it exists: when it is gone t.ended is set. The title
  // printed below comes from TakeCaptions, so that call must come first.
  ReturnToLobby(t);
  if (t.ended) {
    std::fprintf(stderr, "vorlan: the lobby window \"%s\" is not open\n", t.link.lobbyWindowTitle.c_str());
    return false;
  }
  t.window.visible = true;
  t.window.minimised = false;

  t.table.seats[0].seatBit = 0;
  t.table.seats[0].name = t.link.args.accountName;
  t.link.reconnected = false;
  // The hook is registered last, so lobby messages reach the table only after start-up has
  // succeeded.
  t.platform.windows.Listen(t.window.caption, [&t](WindowMessage m) { LobbyHook(t, m); });
  return true;
}

void OnTableShown(Table& t) {
  if (!t.sound.opened) InitSound(t);
}

void TeardownSession(Table& t) {
  t.table.handRunning = false;
  t.table.gameStarted = false;
  ResetStartButton(t);
  StopTableJobs(t);
  ClearTicker(t);
  t.platform.socket.Close();
  t.link.awaitingLoginReply = false;
  t.timers.keepAlive->SetInterval(kKeepAliveIntervalMs);
  t.link.deferUserLeft = false;
  // Events keep being pumped for up to kConnectTimeoutMs until the socket has left Connected or
  // the program has ended.
  t.platform.loop.WaitPumping(kConnectTimeoutMs, [&] {
    return t.ended || t.platform.socket.State() != SocketState::Connected;
  });
  t.forms[kPhraseWindow].Hide();
  for (int p = 0; p < kSeats; ++p) {
    ClearPlayer(t, p);
    ClearTallies(t.table.seats[p]);
    t.settlement.heroTotal[p] = 0;
    t.window.w(kReadyMark, p).visible = false;
  }
  t.window.w(kLeftSeatText).caption.clear();
  t.window.w(kRightSeatText).caption.clear();
  t.forms[kScoreWindow].Hide();
  t.forms[kHeroWindow].Hide();
  ClearHeroList(t);
  RemoveHandRecordFile(t);
  t.forms[kTalkWindow].w(kHistoryList).items.clear();
  t.table.playerCount = 0;
  // Cleared again because the events pumped during the wait above run handlers.
  t.table.handRunning = false;
  t.settlement.handRecordNumber = 0;
  t.window.minimised = true;
  HideBubbles(t);
  t.window.w(kWealthFactor).caption = "0";
  t.window.w(kWealthIcon).visible = false;
  t.window.w(kWealthFactor).visible = false;
  t.window.w(kStakeNote, 1).visible = false;
  t.window.w(kStakeNote, 2).visible = false;
  t.table.seatWealth.fill(0);
  t.table.dealSeen = false;
  RequestPropClose(t);
  t.window.w(kChatBox).caption.clear();
}

void OnTableWindowClosing(Table& t) {
  CloseSound(t);
  // The lobby hook is removed before the prop plug-in closes and the program ends.
  t.platform.windows.Listen(t.window.caption, nullptr);
  ClosePropPlugin(t, 1);
  ReleasePropPlugin(t);
  EndProgram(t, kExitNormal);
}


namespace {

// What the table does when the lobby (or anyone) leaves it now.
void LeaveIfConnected(Table& t) {
  // A leave notice is only sent over a connected socket; otherwise the caller tears down straight
  // away.
  if (t.platform.socket.State() == SocketState::Connected) {
    DisableJob(t.link, kJobMonitor, true);
    LeaveTable(t);
  }
}

}  // namespace

bool LobbyHook(Table& t, WindowMessage m) {
  ++t.activity;
  switch (m.message) {
    case kLobbyHandRunning:
      // The lobby asks whether a hand is running; the answer is posted only while the lobby window
      // exists.
      if (LobbyExists(t)) PostToLobby(t, t.table.handRunning ? kLobbyHandRunning : kLobbyIdle);
      return true;
    case kLobbyConnected:
      if (LobbyExists(t)) {
        // Waiting for the login reply comes before a running hand; a table doing neither leaves,
        // tears down and reports itself idle.
        if (t.link.awaitingLoginReply) {
          PostToLobby(t, kLobbyAwaitingLogin);
        } else if (t.table.handRunning) {
          PostToLobby(t, kLobbyHandRunning);
        } else {
          LeaveIfConnected(t);
          TeardownSession(t);
          PostToLobby(t, kLobbyIdle);
        }
      }
      return true;
    case kLobbyIdle:
      LeaveIfConnected(t);
      TeardownSession(t);
      return true;
    case kLobbyConnecting:
      // The lobby asks for a new connection; the start button and countdown go back to their
      // waiting state.
      OpenConnection(t);
      ResetStartButton(t);
      HideCountdown(t);
      return true;
    default:
      break;
  }
  // Only the four lobby messages above return true; restore and minimise commands show or hide the
  // speech bubbles along with the table and return false.
  if (m.message == kWmSysCommand) {
    if (m.wparam == kScRestore) {
      t.window.minimised = false;
      RestoreBubbles(t);
    }
    if (m.wparam == kScMinimize) {
      t.window.minimised = true;
      HideBubbles(t);
    }
  }
  return false;
}


}  // namespace vorlan
