// The platform services the table uses, handed to it as one bundle. The Qt
// program and the tests each build one.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/component_host.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/sound.h"
#include "platform/tcp_socket.h"
#include "platform/window_messages.h"
#include "ui/model/pixels.h"

namespace vorlan {

struct ScreenSize {
  int width = 1280;
  int height = 1024;
};

struct Platform {
  EventLoop& loop;
  TcpSocket& socket;
  WindowMessages& windows;
  Dialogs& dialogs;
  Browser& browser;
  // True when no other table client of this user runs (and now never will
  // while we live).
  std::function<bool()> claimInstance;
  ScreenSize screen;
  // True when the picture store holds picture `number` (`LoadResourcePicture`
  // leaves a widget unchanged otherwise). Unset: every number counts as held.
  std::function<bool(int)> hasPicture;
  // Where the hand record file lives.
  std::string stateDir;
  SoundDevice& sound;
  // Starts the window system's move of window `form` under the pointer, as
  // if its title bar had been grabbed. Unset: windows stay where they are.
  std::function<void(const std::string& form)> startCaptionDrag;
  // The pixels of picture `number`; unset or nullopt when the store cannot
  // say (windows shaped from a picture then stay rectangular).
  std::function<std::optional<PixelImage>(int number)> picturePixels;
  // Where the prop plug-in comes from; none: props stay off.
  ComponentHost* components = nullptr;
  // True when the platform calls PumpAfterEvents after every batch of
  // events it handled: the pump may then rest while the table is idle, and
  // is woken by whatever event gives it work.
  bool wakesPumpAfterEvents = false;
};

}  // namespace vorlan
