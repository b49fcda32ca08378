/*
 * Lets windows find one another and exchange fixed 12-byte messages over Unix datagram sockets
 * under runtimeDir/windows. Each window title gets its own socket, named by a 64-bit hash of the
 * title. A WindowBus owns one unbound sending socket, used by SendTo, Exists and Deliver. It also
 * holds at most one receiving socket, made by Bind, read by Drain, and removed by Unbind or the
 * destructor.
 */
#include "platform/window_bus.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vorlan {
namespace {

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The path and its terminating null must both fit in sun_path.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetLE32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

// FNV-1a: each byte is XORed into the hash, then the hash is multiplied by the prime.
uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::string WindowSocketPath(const std::string& runtimeDir, const std::string& title) {
  char hex[17];
  // Always 16 zero-padded hex digits, so the socket file name has the same length for every title.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a64(title)));
  return runtimeDir + "/windows/" + hex + ".sock";
}

WindowBus::WindowBus(std::string runtimeDir) : runtimeDir_(std::move(runtimeDir)) {
  // Non-blocking, so a full receiver makes sendto fail with EAGAIN instead of waiting.
  sender_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

WindowBus::~WindowBus() {
  Unbind();
  if (sender_ >= 0) close(sender_);
}

bool WindowBus::SendTo(const std::string& path, const uint8_t* data, std::size_t len) {
  sockaddr_un addr;
  if (sender_ < 0 || !FillAddress(path, addr)) return false;
  // A short or failed send other than EAGAIN counts as no window at that path.
  ssize_t n = sendto(sender_, data, len, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr),
                     sizeof addr);
  // A full receive queue still means the window exists.
  return n == static_cast<ssize_t>(len) || (n < 0 && errno == EAGAIN);
}

bool WindowBus::Exists(const std::string& title) {
  // An empty datagram probes without delivering a message.
  return SendTo(WindowSocketPath(runtimeDir_, title), nullptr, 0);
}

bool WindowBus::Deliver(const std::string& title, WindowMessage m) {
  // Three 32-bit little-endian fields in order: message, wparam, lparam.
  uint8_t buf[12];
  PutLE32(buf, m.message);
  PutLE32(buf + 4, m.wparam);
  PutLE32(buf + 8, m.lparam);
  return SendTo(WindowSocketPath(runtimeDir_, title), buf, sizeof buf);
}

int WindowBus::Bind(const std::string& title) {
  // Only one title is bound at a time; binding again gives up the earlier socket and its file.
  Unbind();
  std::string dir = runtimeDir_ + "/windows";
  // A failure here, such as the directory already existing, is not checked; bind reports any real
  // problem.
  mkdir(dir.c_str(), 0700);
  std::string path = WindowSocketPath(runtimeDir_, title);
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return -1;
  int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // Someone else's live socket stays; a stale file is replaced.
    if (errno != EADDRINUSE || SendTo(path, nullptr, 0)) {
      close(fd);
      return -1;
    }
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return -1;
    }
  }
  // Remembered so that Unbind can close the socket and remove its file.
  bound_ = fd;
  boundPath_ = path;
  return fd;
}

void WindowBus::Unbind() {
  if (bound_ >= 0) {
    close(bound_);
    unlink(boundPath_.c_str());
    bound_ = -1;
    boundPath_.clear();
  }
}

std::vector<WindowMessage> WindowBus::Drain() {
  std::vector<WindowMessage> out;
  if (bound_ < 0) return out;
  for (;;) {
    uint8_t buf[64];
    ssize_t n = recv(bound_, buf, sizeof buf, 0);
    // The socket is non-blocking, so an empty queue ends the loop with an error.
    if (n < 0) break;
    // A datagram longer than the buffer arrives cut to 64 bytes and is skipped as well.
    if (n != 12) continue;  // probes and malformed datagrams carry no message
    out.push_back({GetLE32(buf), GetLE32(buf + 4), GetLE32(buf + 8)});
  }
  return out;
}

}  // namespace vorlan
