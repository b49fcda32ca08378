// The one command-line argument the lobby starts us with: fifteen fields,
// each ended by "$". A missing last "$" means watching mode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorlan {

struct LaunchArgs {
  std::string accountName;    // 1
  std::string sessionKey;     // 2
  std::string serverHost;     // 3
  int16_t serverPort = 0;     // 4
  std::string roomName;       // 5
  int16_t proxyType = 0;      // 6: 0 direct, 5 SOCKS5, else no connection
  std::string proxyHost;      // 7
  int16_t proxyPort = 0;      // 8
  std::string proxyUser;      // 9
  std::string proxyPassword;  // 10
  double captionMode = 0;     // 11
  std::string lobbyTitle;     // 12
  std::string tableCaption;   // 13
  int16_t propSwitch = 0;     // 14
  int16_t propArgument = 0;   // 15
  bool watchingMode = false;
  // The number after field 5 in watching mode. Only checked: a rest that is
  // no number fails the start-up; the table takes its seat from the server.
  std::optional<double> watchSeatWord;
  int fieldsRead = 0;
};

struct LaunchError {
  int field = 0;        // 1..15, or 0 for the watching-mode seat word
  std::string reason;   // never contains a field's value
};

// Reads the argument by the field rules. `error` explains a refusal.
std::optional<LaunchArgs> ParseLaunchArgs(const std::string& argument, LaunchError* error);

// Overwrites the session key (field 2) and the proxy password (field 10)
// with '*' where they lie in the program's own argument memory, argv[1] to
// argv[argc - 1] read as one text: once the argument has been read, another
// user's `ps` or /proc/PID/cmdline shows neither.
void ScrubLaunchSecrets(int argc, char** argv);

// "12" -> 12; " 2.5 " -> 2 (banker's rounding); "x", "", "40000" -> nullopt.
std::optional<int16_t> ParseInt16Field(const std::string& text);
// Leading numeric part: "1x" -> 1, "abc" -> 0.
double LeadingNumber(const std::string& text);

}  // namespace vorlan
