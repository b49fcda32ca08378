// The table: the platform bundle, the windows, the input routes, the timers
// and one state struct per subsystem, each declared in its own folder.
// Subsystems are free functions over it; nothing reaches it through a global.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

#include "app/platform.h"
#include "app/table_hooks.h"
#include "chat/chat_state.h"
#include "hint/hint_state.h"
#include "play/play_state.h"
#include "props/prop_state.h"
#include "settlement/settlement_state.h"
#include "sound/sound_state.h"
#include "table/table_state.h"
#include "transport/link.h"
#include "ui/input.h"
#include "ui/model/form.h"
#include "ui/model/forms.h"
#include "ui/ui_state.h"

namespace vorlan {

// Exit statuses of the program.
enum ExitCode : int {
  kExitNormal = 0,
  kExitNoLobby = 1,
  kExitBadArgument = 2,
  kExitSecondInstance = 3,
  kExitRingOverflow = 4,
  kExitRemovedFromTable = 5,
  kExitReconnectFailed = 6,
};

struct TableTimers {
  std::unique_ptr<Timer> bong;       // `TimerBong`, the pump, 50 ms
  std::unique_ptr<Timer> keepAlive;  // `TimerKeepAlive`, 5000 ms
  std::unique_ptr<Timer> shuffle;    // `TimerShuffle`, the seat-change animation, 300 ms
  std::unique_ptr<Timer> reconnect;  // the reconnect's attempt timer, 3000 ms
  std::unique_ptr<Timer> chat;       // `TimerChat`, the typed chat's flood limit, 800 ms
  // `tmrFadeIn` of each position's speech bubble, made with the bubble.
  std::array<std::unique_ptr<Timer>, 6> fadeIn;
  std::unique_ptr<Timer> prop;       // `TimerProp`, the prop label and prize count-up
};

struct Table {
  explicit Table(Platform& p);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  Platform& platform;
  Forms forms;
  InputRoutes input;  // who reacts to clicks and keys on which widget
  Form& window;       // the table window
  TableTimers timers;
  TableHooks hooks;  // the subsystems' calls up into app/

  Link link;                    // transport/
  TableState table;             // table/
  PlayState play;               // play/
  HintState hint;               // hint/
  SettlementState settlement;   // settlement/
  UiState ui;                   // ui/
  SoundState sound;             // sound/
  ChatState chat;               // chat/
  PropState props;              // props/

  // Bumped whenever an event did table work, so the screen is compared with
  // the model only after something may have changed.
  uint64_t activity = 0;
  // Set once the program has been told to end; every path stops doing work.
  bool ended = false;
};

// Ends the program with `code` once the current handler returns.
void EndProgram(Table& t, int code);

}  // namespace vorlan
