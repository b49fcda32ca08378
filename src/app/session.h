// A stay at the table from start to end: start-up from the lobby's argument,
// the lobby's commands, the teardown, and the closing of the table window.
#pragma once

#include <string>

#include "app/table.h"
#include "platform/window_messages.h"

namespace vorlan {

// Runs the start-up sequence. Returns false when the program is to end (the
// reason has been shown, written to stderr and the exit code set).
bool TableStartup(Table& t, const std::string& argument);

// The table is on screen: the sound starts (the device opens and the tune
// plays). Only the first call does anything. The tune waits for the window
// because opening the audio device takes longer than drawing the table.
void OnTableShown(Table& t);

// Closes the connection and empties the table.
void TeardownSession(Table& t);

// The table window's message handler. Returns true when the message was one
// of the lobby's; other messages (system commands) go to the window itself.
bool LobbyHook(Table& t, WindowMessage m);

// The table window is closing: the program ends.
void OnTableWindowClosing(Table& t);

}  // namespace vorlan
