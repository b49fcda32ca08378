#include "harness.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <stdexcept>

#include "keys/session_key.h"

namespace vorlan::server::testing {

ServerOptions TestOptions() {
  ServerOptions o;
  o.host = "127.0.0.1";
  o.port = 0;
  o.bots = false;
  o.botDelayMs = 20;
  o.turnSeconds = 20;
  o.graceMs = 1000;
  o.readySeconds = 60;
  o.idleSeconds = 60;
  o.loginSeconds = 10;
  o.seed = 12345;
  return o;
}

ServerFixture::ServerFixture(ServerOptions options, std::filesystem::path dir) : dir_(std::move(dir)) {
  if (dir_.empty()) {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("vorlan-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    ownDir_ = true;
  }
  std::filesystem::create_directories(dir_);
  std::string error;
  store_ = PlayerStore::Open(dbPath(), &error);
  if (!store_) throw std::runtime_error(error);
  if (options.adminListen.empty()) options.adminListen = "127.0.0.1:0";
  server_ = std::make_unique<GameServer>(io_, options, kSecret, *store_);
  if (!server_->Start(&error)) throw std::runtime_error(error);
  port_ = server_->port();
  adminPort_ = server_->adminPort();
  thread_ = std::thread([this] { io_.run(); });
}

void ServerFixture::Stop() {
  if (!thread_.joinable()) return;
  asio::post(io_, [this] {
    server_->Stop();
    io_.stop();
  });
  thread_.join();
  server_.reset();
  store_.reset();
}

ServerFixture::~ServerFixture() {
  Stop();
  if (ownDir_) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

TestClient::TestClient(uint16_t port, int receiveBuffer) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("connect failed");
}

TestClient::~TestClient() { Close(); }

void TestClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TestClient::Send(const Frame& f) { SendBytes(f.data(), f.size()); }

void TestClient::SendBytes(const uint8_t* data, std::size_t n) {
  while (n > 0 && fd_ >= 0) {
    ssize_t k = ::send(fd_, data, n, MSG_NOSIGNAL);
    if (k <= 0) return;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
}

std::optional<Frame> TestClient::Next(Ms timeout) {
  Frame f;
  std::size_t got = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (got < f.size()) {
    auto left = std::chrono::duration_cast<Ms>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return std::nullopt;
    ssize_t k = ::recv(fd_, f.data() + got, f.size() - got, 0);
    if (k <= 0) return std::nullopt;
    got += static_cast<std::size_t>(k);
  }
  return f;
}

bool TestClient::ClosedWithin(Ms timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  uint8_t buf[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<Ms>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    if (::recv(fd_, buf, sizeof buf, 0) <= 0) return true;
  }
}

bool TestClient::Quiet(Ms timeout) {
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, static_cast<int>(timeout.count())) == 0;
}

Frame TestClient::LoginFrame(const std::string& account, std::string key) {
  if (key.empty()) key = SessionKeyFor(kSecret, account);
  return EncodeLogin({false, account, key, 0, 0}).value();
}

Frame ReadyFrame(int seat) { return vorlan::ReadyFrame(static_cast<uint8_t>(1 << seat)); }

Frame PassFrame(int seat) { return vorlan::PassFrame(static_cast<uint8_t>(1 << seat)); }

Frame PlayFrame(int seat, const Cards& cards) {
  PlayMsg m;
  m.seatBit = static_cast<uint8_t>(1 << seat);
  m.kind = play::kPlay;
  m.count = static_cast<uint8_t>(cards.size());
  m.groupSize = static_cast<uint8_t>(cards.size());
  for (std::size_t k = 0; k < cards.size() && k < kHandSize; ++k) {
    m.tags[k] = TagOf(cards[k]);
    m.cards[k] = cards[k];
  }
  return EncodePlay(m);
}

// The bytes go in as they are, well-formed GBK or not.
Frame ChatFrame(int seat, const std::string& gbkBytes) {
  ChatMsg m;
  m.seatBit = static_cast<uint8_t>(1 << seat);
  Frame f = EncodeChat(m);
  for (std::size_t i = 0; i < gbkBytes.size() && chat::kText + i < chat::kTextEnd; ++i) {
    f[chat::kText + i] = static_cast<uint8_t>(gbkBytes[i]);
  }
  return f;
}

std::string AdminCommand(uint16_t port, const std::string& line) {
  asio::io_context io;
  asio::ip::tcp::socket s(io);
  s.connect({asio::ip::make_address("127.0.0.1"), port});
  asio::write(s, asio::buffer(line + "\n"));
  asio::streambuf buf;
  asio::error_code ec;
  asio::read_until(s, buf, '\n', ec);
  std::string out(asio::buffers_begin(buf.data()), asio::buffers_end(buf.data()));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace vorlan::server::testing
