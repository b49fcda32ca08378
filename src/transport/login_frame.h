// The login frame the connection opens with.
#pragma once

#include <optional>
#include <string>

#include "protocol/frame.h"

namespace vorlan {

// Type 18 with its login mark, the account name from byte 16 and the session
// key from byte 32, one byte per character. nullopt when a character needs
// two bytes or the key runs past the frame.
std::optional<Frame> BuildLoginFrame(const std::string& account, const std::string& key);

// Turns the login frame into the reconnect request in place (it stays one
// for later attempts): type 28, the session token at 260-261 as it came,
// the hand number at 268-271 least significant byte first.
void MakeReconnectRequest(Frame& loginFrame, uint16_t sessionToken, uint32_t handNumber);

}  // namespace vorlan
