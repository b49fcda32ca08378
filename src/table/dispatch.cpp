#include "table/dispatch.h"

#include "table/handlers.h"

namespace vorlan {

void DispatchFrame(Table& t, const Frame& f) {
  if (!IsType(f, MsgType::ReconnectReply)) t.sessionToken = ReadBE16(f, kTokenOffset);
  switch (f[kTypeByte]) {
    case 1: OnDeal(t, f); break;
    case 6: OnPlayReport(t, f); break;
    case 9: OnHandResult(t, f); break;
    case 16:
      if (f[kSubCodeByte] == 0) {
        OnTableStatus(t, f);
      } else if (f[kSubCodeByte] >= 3) {
        OnPlayersRemoved(t, f);
      }  // 1 and 2: nothing for the client
      break;
    case 18: OnLoginReply(t, f); break;
    case 19: {
      uint32_t n = ReadBE32(f, 236);
      if (n == 272 || n == 260) {
        ForwardToProps(t, f);
      } else {
        OnChat(t, f);
      }
      break;
    }
    case 20: OnUserInfo(t, f); break;
    case 21: OnUserLeft(t, f); break;
    case 22: OnSessionEnded(t, f); break;
    case 23: OnReadyReport(t, f); break;
    case 29: OnReconnectReply(t, f); break;
    case 44:
    case 45: ForwardToProps(t, f); break;
    case 46: ForwardToProps(t, f); break;  // with no plug-in loaded: nothing
    case 91:
    case 92: OnGoldChange(t, f); break;
    default: ForwardToProps(t, f); break;
  }
}

}  // namespace vorlan
