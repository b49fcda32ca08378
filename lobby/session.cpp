/*
 * Checks a seat the way the table client will read it and turns it into the client's single
 * '$'-separated argument. HasControlOrDollar and CheckText give the shared per-field rule, and
 * CheckAccount and CheckSeat apply it field by field, returning the first problem as a message for
 * the user. BuildLaunchArgument joins the fields without escaping, so it depends on CheckSeat
 * having kept '$' out of them. NicknameCommand reuses the account check to build the admin line,
 * and DescribeTableMessage names the messages the table window sends back.
 */
#include "lobby/session.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace vorlan::lobby {
namespace {

// The client reads ports as 16-bit signed numbers.
constexpr int kMaxPort = 32767;
// The account is meant for login bytes 16..31; a longer one runs into the key.
constexpr std::size_t kMaxAccountBytes = 16;
// The SOCKS5 sub-negotiation stores both lengths in one byte.
constexpr std::size_t kMaxProxyCredential = 255;

bool HasControlOrDollar(const std::string& s) {
  // Spaces and bytes from 0x80 up pass, so UTF-8 room names and titles are allowed here, unlike in
  // the account.
  for (unsigned char c : s) {
    if (c == '$' || c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

std::optional<std::string> CheckText(const std::string& value, const char* what, bool required) {
  // A required field is reported as empty before its bytes are checked; an optional empty field
  // passes.
  if (required && value.empty()) return std::string(what) + "不能为空";
  if (HasControlOrDollar(value)) return std::string(what) + "不能含有“$”或控制字符";
  return std::nullopt;
}

}  // namespace

// Comparing the std::string with the const char* compares contents, so any title other than
// "Corvane" turns the caption fields on.
bool UsesCaptionFields(const Seat& seat) { return seat.lobbyTitle != kDefaultLobbyTitle; }

std::string TableWindowTitle(const Seat& seat) {
  return UsesCaptionFields(seat) ? seat.tableCaption : kDefaultTableCaption;
}

std::optional<std::string> CheckAccount(const std::string& account) {
  if (account.empty()) return "账号不能为空";
  for (unsigned char c : account) {
    // One byte per character in the login frame: only printable ASCII fits.
    if (c <= 0x20 || c >= 0x7f || c == '$')
      return "账号只能由英文字母、数字和符号组成（不含空格和“$”）";
  }
  // Length comes after the byte check, so an over-long account that contains a space is reported
  // for the space.
  if (account.size() > kMaxAccountBytes) return "账号最长 16 个字符";
  return std::nullopt;
}

std::optional<std::string> CheckSeat(const Seat& seat) {
  if (auto e = CheckAccount(seat.account)) return e;
  if (auto e = CheckText(seat.host, "服务器地址", true)) return e;
  // CheckText lets spaces through, so the host needs its own test.
  if (seat.host.find(' ') != std::string::npos) return "服务器地址不能含有空格";
  if (seat.port < 1 || seat.port > kMaxPort) return "服务器端口须在 1 到 32767 之间";
  if (auto e = CheckText(seat.room, "房间名", false)) return e;
  if (seat.proxyType != 0 && seat.proxyType != 5) return "代理类型只能是直连或 SOCKS5";
  const bool viaProxy = seat.proxyType == 5;
  if (auto e = CheckText(seat.proxyHost, "代理地址", viaProxy)) return e;
  // A direct seat may leave the proxy port at 0; SOCKS5 needs a port from 1 up.
  if (seat.proxyPort < (viaProxy ? 1 : 0) || seat.proxyPort > kMaxPort) {
    return "代理端口须在 1 到 32767 之间";
  }
  if (auto e = CheckText(seat.proxyUser, "代理用户名", false)) return e;
  // Tested without CheckText, so the message names no value and an empty password is allowed.
  if (HasControlOrDollar(seat.proxyPassword)) return "代理密码不能含有“$”或控制字符";
  if (seat.proxyUser.size() > kMaxProxyCredential) return "代理用户名太长";
  if (seat.proxyPassword.size() > kMaxProxyCredential) return "代理密码太长";
  // Title and caption are sent, and so checked, only when the lobby title is not the default.
  if (UsesCaptionFields(seat)) {
    if (auto e = CheckText(seat.lobbyTitle, "大厅标题", true)) return e;
    if (auto e = CheckText(seat.tableCaption, "牌桌标题", true)) return e;
  }
  return std::nullopt;
}

std::optional<std::string> NicknameCommand(const std::string& account, const std::string& nickname,
                                           std::string* why) {
  Seat seat;
  seat.account = account;
  // A placeholder host and port that pass CheckSeat, so only the account can make this check fail.
  seat.host = "-";
  seat.port = 1;
  if (auto problem = CheckSeat(seat)) {
    *why = *problem;
    return std::nullopt;
  }
  if (nickname.empty()) {
    *why = "昵称不能为空";
    return std::nullopt;
  }
  // A line break would end the command and start another.
  for (unsigned char c : nickname) {
    // Spaces and non-ASCII bytes are allowed; the nickname is everything after the account on the
    // line.
    if (c < 0x20 || c == 0x7f) {
      *why = "昵称不能含有控制字符";
      return std::nullopt;
    }
  }
  return "nick " + account + " " + nickname + "\n";
}

std::string BuildLaunchArgument(const Seat& seat, const std::string& sessionKey) {
  const bool caption = UsesCaptionFields(seat);
  // Fifteen fields in the order of the header's pattern; with caption mode off, the two title
  // fields are sent empty and the flag is "0".
  const std::string fields[] = {
      seat.account,
      sessionKey,
      seat.host,
      std::to_string(seat.port),
      seat.room,
      std::to_string(seat.proxyType),
      seat.proxyHost,
      std::to_string(seat.proxyPort),
      seat.proxyUser,
      seat.proxyPassword,
      caption ? "1" : "0",
      caption ? seat.lobbyTitle : std::string(),
      caption ? seat.tableCaption : std::string(),
      std::to_string(seat.propSwitch),
      std::to_string(seat.propArgument),
  };
  std::string out;
  // Every field, the last included, is followed by '$', and nothing is escaped: a '$' inside a
  // field would split it and shift every later field.
  for (const std::string& f : fields) {
    out += f;
    out += '$';
  }
  return out;
}

std::string DescribeTableMessage(uint32_t message, uint32_t wparam) {
  switch (message) {
    case 22:
      return "22 正在连接服务器";
    case 771:
      return "771 已连接";
    case 1125:
      return "1125 牌局进行中";
    case 1126:
      return "1126 已连接，等待登录应答";
    case 1127:
      return "1127 已发牌";
    case 1024:
      return "1024 空闲／已离桌";
    case 0x0112:
      // For system commands, the wparam picks restore or minimize; any other wparam is shown in
      // hex.
      if (wparam == 0xF120) return "系统命令：还原大厅窗口";
      if (wparam == 0xF020) return "系统命令：最小化大厅窗口";
      {
        char buf[32];
        // The longest output is 12 bytes of UTF-8 text, a space, "0x" and 8 hex digits plus the
        // terminator: 24 bytes, within the 32.
        std::snprintf(buf, sizeof buf, "系统命令 0x%X", static_cast<unsigned>(wparam));
        return buf;
      }
    default:
      return std::to_string(message) + " 未知消息";
  }
}

}  // namespace vorlan::lobby
