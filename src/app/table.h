// The table: owns all state of a stay at the table and the platform bundle.
// Subsystems are free functions over it; nothing reaches it through a global.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/platform.h"
#include "cards/last_play.h"
#include "hint/hint_state.h"
#include "table/seat.h"
#include "transport/frame.h"
#include "transport/launch_args.h"
#include "transport/ring.h"
#include "ui/input.h"
#include "ui/model/form.h"
#include "ui/pictures.h"

namespace vorlan {

// Exit statuses of the program.
enum ExitCode : int {
  kExitNormal = 0,
  kExitNoLobby = 1,
  kExitBadArgument = 2,
  kExitSecondInstance = 3,
  kExitRingOverflow = 4,
  kExitRemovedFromTable = 5,
};

struct PumpJob {
  bool enabled = false;
  uint16_t counter = 0;
};

// The pump's job slots.
enum JobSlot : int {
  kJobSend = 0,
  kJobReceive = 1,
  kJobConnect = 2,
  kJobBlink = 3,
  kJobMonitor = 5,
  kJobTurnCountdown = 6,
  kJobReadyCountdown = 7,
};

class Forms {
 public:
  // The window `name`, created on first use.
  Form& operator[](const std::string& name);
  const std::map<std::string, std::unique_ptr<Form>>& all() const { return forms_; }

 private:
  std::map<std::string, std::unique_ptr<Form>> forms_;
};

struct Table {
  explicit Table(Platform& p);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  Platform& platform;
  Forms forms;
  InputRoutes input;  // who reacts to clicks and keys on which widget
  Form& window;  // the table window

  std::unique_ptr<Timer> timerBong;       // the pump, 50 ms
  std::unique_ptr<Timer> timerKeepAlive;  // 5000 ms
  std::unique_ptr<Timer> timerShuffle;    // seat-change animation, 300 ms

  // --- Transport ---
  LaunchArgs args;
  std::string lobbyWindowTitle = "Corvane";
  Frame loginFrame{};
  Ring receiveRing;
  Ring sendRing;
  std::array<PumpJob, 10> jobs{};
  Frame currentFrame{};
  uint16_t sessionToken = 0;
  std::string pendingChatText;
  Frame heldRequestA{}, heldRequestB{};
  bool holdA = false, holdB = false;
  bool deferUserLeft = false;
  bool proxyHandshake = false;  // received bytes go to the proxy, not the ring
  uint32_t watchdogCount = 0;
  uint64_t droppedSendFrames = 0;
  bool bongInTick = false;
  bool bongWanted = false;

  // --- Table state ---
  std::array<SeatRecord, kSeats> seats{};
  std::array<PlayerInfo, kSeats> players{};
  std::array<int32_t, kSeats> seatWealth{};
  std::array<double, kSeats> settlementNumber{};  // per-position number the settlement reads
  bool handRunning = false;
  bool dealSeen = false;
  bool gameStarted = false;
  bool awaitingLoginReply = false;
  int16_t playerCount = 0;
  int16_t userInfoCount = 0;
  bool tableReady = false;
  bool tableChangePending = false;
  int16_t turnSeconds = 10;
  int16_t countdown = 0;
  bool countdownsEnabled = false;
  bool autoPlay = false;
  bool timeoutAutoPlay = false;
  int16_t timeoutCount = 0;
  int16_t maxTimeouts = 0;
  bool myTurn = false;
  bool mustLead = false;
  int32_t wealthMultiplier = 0;
  uint32_t handNumber = 0;
  bool reconnectAllowed = false;
  bool reconnected = false;
  bool leaveIsFree = false;
  bool leaveIsFreeHeld = false;
  bool sessionEnded = false;
  bool propsOff = false;  // props are off for the rest of the run
  bool randomSeatMode = false;
  bool seatPanelArmed = false;
  bool seatAnimationRunning = false;
  int seatAnimationStep = 0;
  std::string adUrl;
  std::string seatPanelUrl;
  int16_t handRecordNumber = 0;
  std::array<double, kSeats> heroTotal{};
  // --- Settlement ---
  std::array<Frame, kSeats> resultFrames{};  // last hand result of each position
  int16_t resultFramesSeen = 0;
  int32_t roomStake = 0;
  bool clearTalliesPending = false;  // a game ended: the deal empties the tally lists
  std::array<std::string, kSeats> scoreNames;  // score window header per position
  std::array<std::string, kSeats> scoreFaces;  // portrait numbers as text
  std::array<std::string, kSeats> prizeTexts;  // prop plug-in prizes, "|"-separated
  std::array<double, kSeats> prizeGold{};
  int propSettlementStage = 0;
  bool propCloseDeferred = false;
  // For every line of the hero window's `Grade`(0..5) and `Num` (entry 6),
  // the hand it was added for.
  std::array<std::vector<int16_t>, kSeats + 1> heroLineHands;
  bool bankHovered = false;  // the bank button shows its hover picture
  // Main button 2 (start / continue).
  bool startButtonFirst = true;
  bool startButtonPressed = false;
  std::array<bool, 9> mainButtonHover{};
  std::array<bool, 3> playButtonHover{};
  LastPlay lastPlay;  // the play to beat
  HintState hint;     // the hint engine's cursor and fill pre-check

  // --- Playing a hand ---
  int16_t handCardTop = 565;  // resting top of the hand pictures; higher ones are selected
  bool canAct = false;        // the action buttons act and plays and passes are sent
  bool turnOpen = false;      // the right-click play needs it as well
  bool ownPlaySent = false;   // our play went out since the last play report
  // Cards each position has played this hand: its next play uses the table
  // pictures of the hand slots from here on.
  std::array<int16_t, kSeats> playedSoFar{};
  // The pictures of each position's last play that lie on the table.
  struct ShownPlay {
    std::array<int16_t, kHandSize> pictures{};
    int16_t count = 0;
  };
  std::array<ShownPlay, kSeats> shownPlay{};
  int16_t finishCounter = 0;  // seats gone out this hand
  int16_t blinkCount = 0;     // remaining blink steps of the chat button
  // Sound switches: effects wanted, and the device usable with the countdown
  // warning wanted.
  bool musicOn = true;
  bool effectsOn = true;
  bool alertOn = true;

  // Layout scales: 1 in the full layout, 0.78125 in the reduced one.
  double scaleX = 1, scaleY = 1;
  // Which picture number each part of the interface shows, for this layout.
  PictureTables pictures;

  // Bumped whenever an event did table work, so the screen is compared with
  // the model only after something may have changed.
  uint64_t activity = 0;

  // Set once the program has been told to end; every path stops doing work.
  bool ended = false;

  uint8_t ownSeatBit() const { return seats[0].seatBit; }
};

// The animation texts of the random seat change.
inline constexpr const char* kShuffleTexts[4] = {"正在随机换座中..", "正在随机换座中...",
                                                  "正在随机换座中....", "正在随机换座中....."};

// Ends the program with `code` once the current handler returns.
void EndProgram(Table& t, int code);

}  // namespace vorlan
