/*
 * Builds the login frame from a LoginMsg through EncodeLogin, and rewrites a frame into a
 * reconnect request through MakeReconnectFrame.
 */
#include "transport/login_frame.h"

#include "protocol/messages.h"

namespace vorlan {

std::optional<Frame> BuildLoginFrame(const std::string& account, const std::string& key) {
  LoginMsg m;
  m.account = account;
  m.key = key;
  return EncodeLogin(m);
}

void MakeReconnectRequest(Frame& f, uint16_t sessionToken, uint32_t handNumber) {
  MakeReconnectFrame(f, sessionToken, handNumber);
}

}  // namespace vorlan
