// The game's fixed sizes, the same for the client and the server.
#pragma once

namespace vorlan {

inline constexpr int kSeats = 6;
inline constexpr int kHandSize = 9;  // cards dealt to each seat
inline constexpr int kDeckSize = 54;
inline constexpr int kHandsPerGame = 3;

}  // namespace vorlan
