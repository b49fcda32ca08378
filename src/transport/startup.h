// Start-up of the table client from the lobby's argument.
#pragma once

#include <optional>
#include <string>

#include "app/table.h"

namespace vorlan {

// The login frame: type 18, byte 14 = 1, the account name from byte 16 and
// the session key from byte 32, one byte per character. nullopt when a
// character needs two bytes or the key runs past the frame.
std::optional<Frame> BuildLoginFrame(const std::string& account, const std::string& key);

// Runs the start-up sequence. Returns false when the program is to end (the
// reason has been shown, written to stderr and the exit code set).
bool TableStartup(Table& t, const std::string& argument);

}  // namespace vorlan
