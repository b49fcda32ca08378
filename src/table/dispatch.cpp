#include "table/dispatch.h"

#include "protocol/messages.h"
#include "table/handlers.h"

namespace vorlan {

namespace {

// True for the first deal or play report after a reconnect when it repeats
// the last one taken.
bool SeenAlready(Link& link, const Frame& f) {
  if (!IsType(f, MsgType::Deal) && !IsType(f, MsgType::PlayReport)) return false;
  Frame bare = f;
  WriteBE16(bare, kTokenOffset, 0);
  const bool repeat = link.repeatMayFollow && bare == link.lastHandFrame;
  link.repeatMayFollow = false;
  link.lastHandFrame = bare;
  return repeat;
}

}  // namespace

void DispatchFrame(Table& t, const Frame& f) {
  if (!IsType(f, MsgType::ReconnectReply)) t.link.sessionToken = ReadBE16(f, kTokenOffset);
  if (SeenAlready(t.link, f)) return;
  switch (TypeOf(f)) {
    case MsgType::Deal: OnDeal(t, f); break;
    case MsgType::PlayReport: OnPlayReport(t, f); break;
    case MsgType::HandResult: OnHandResult(t, f); break;
    case MsgType::TableNotice:
      if (NoticeKindOf(f) == notice::kStatus) {
        OnTableStatus(t, f);
      } else if (NoticeKindOf(f) >= notice::kRemoval) {
        OnPlayersRemoved(t, f);
      }  // ready notices (1, 2): nothing for the client
      break;
    case MsgType::Login: OnLoginReply(t, f); break;
    case MsgType::Chat:
      // A chat frame with a marker belongs to the prop plug-in.
      if (IsPluginChat(f)) {
        ForwardToProps(t, f);
      } else {
        OnChat(t, f);
      }
      break;
    case MsgType::UserInfo: OnUserInfo(t, f); break;
    case MsgType::UserLeft: OnUserLeft(t, f); break;
    case MsgType::SessionEnded: OnSessionEnded(t, f); break;
    case MsgType::ReadyReport: OnReadyReport(t, f); break;
    case MsgType::ReconnectReply: OnReconnectReply(t, f); break;
    case MsgType::OwnGoldChange:
    case MsgType::OtherGoldChange: OnGoldChange(t, f); break;
    // Prop messages and every type the table does not know go to the
    // plug-in; with none loaded they change nothing.
    case MsgType::PropMessage:
    case MsgType::PropRequest:
    case MsgType::PropScore:
    default: ForwardToProps(t, f); break;
  }
}

}  // namespace vorlan
