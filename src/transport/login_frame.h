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

}  // namespace vorlan
