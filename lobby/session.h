// What the lobby hands the table client: the seat the user chose, turned into
// the client's one argument of fifteen "$"-ended fields, and the session key
// that proves the account to the game server.
#pragma once

#include "keys/session_key.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorlan::lobby {

inline constexpr const char* kDefaultLobbyTitle = "Corvane";
inline constexpr const char* kDefaultTableCaption = "Vorlan";

struct Seat {
  std::string account;
  std::string host;
  int port = 0;
  std::string room;
  int proxyType = 0;  // 0 direct, 5 SOCKS5
  std::string proxyHost;
  int proxyPort = 0;
  std::string proxyUser;
  std::string proxyPassword;
  std::string lobbyTitle = kDefaultLobbyTitle;
  std::string tableCaption = kDefaultTableCaption;
  int propSwitch = 0;
  int propArgument = 0;
};

// The client looks for a lobby called "Corvane" unless told otherwise, and
// only then takes its caption from the argument as well.
bool UsesCaptionFields(const Seat& seat);
// The title under which the table window takes our messages.
std::string TableWindowTitle(const Seat& seat);

// Why the client would refuse this seat at start-up (or the server could not
// read it), in words for the user; nullopt when it is fine. Never quotes the
// password.
std::optional<std::string> CheckSeat(const Seat& seat);
// The account part of that check.
std::optional<std::string> CheckAccount(const std::string& account);

// The line that asks the game server's admin interface to show `nickname`
// for the account; nullopt, with the reason in words for the user, when the
// nickname could not travel on one line or the account is not one to seat.
std::optional<std::string> NicknameCommand(const std::string& account, const std::string& nickname,
                                           std::string* why);

// account$key$host$port$room$proxyType$proxyHost$proxyPort$proxyUser$
// proxyPassword$captionMode$lobbyTitle$tableCaption$propSwitch$propArgument$
std::string BuildLaunchArgument(const Seat& seat, const std::string& sessionKey);

using vorlan::MintSessionKey;
using vorlan::ReadSecretFile;

// What a message from the table window means, for the log list.
std::string DescribeTableMessage(uint32_t message, uint32_t wparam);

}  // namespace vorlan::lobby
