/*
 * Test harness for the server: an in-process server on its own thread with a store worker,
 * blocking TCP clients that read whole frames against deadlines, frame builders that turn a seat
 * number into its seat bit, a one-shot admin command helper, and a runner for the server binary as
 * a child process. ServerFixture opens the store, builds the server on it, then starts the io
 * thread; Stop shuts the server down on that thread before joining and only then drains the store.
 * ServerProgram reads the child's first stdout line once and parses the port and admin address
 * from it, while the child's stderr goes to a temp file that Errors reads back.
 */
#include "harness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <random>
#include <stdexcept>

#include "keys/session_key.h"

namespace vorlan::server::testing {

ServerOptions TestOptions() {
  ServerOptions o;
  o.host = "127.0.0.1";
  // Port 0 lets the kernel choose a free port, which ServerFixture reads back from the started
  // server.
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

ServerFixture::ServerFixture(ServerOptions options, std::filesystem::path dir, std::string store)
    : dir_(std::move(dir)) {
  // With no folder given, the name joins the pid and a process-wide counter so fixtures in one run
  // or in parallel runs never share a store; leftovers are removed first, and ownDir_ makes the
  // destructor delete only folders made here.
  if (dir_.empty()) {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("vorlan-server-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
    ownDir_ = true;
  }
  std::filesystem::create_directories(dir_);
  std::string error;
  // The store must exist before the server, which holds a reference to the worker; a failure to
  // open throws with the store's message.
  auto opened = PlayerStore::Open(store.empty() ? dbPath() : store, &error);
  if (!opened) throw std::runtime_error(error);
  store_ = std::make_unique<StoreWorker>(io_, std::move(opened), [](const std::string&) {});
  if (options.adminListen.empty()) options.adminListen = (dir_ / "admin.sock").string();
  server_ = std::make_unique<GameServer>(io_, options, kSecret, *store_);
  if (!server_->Start(&error)) throw std::runtime_error(error);
  port_ = server_->port();
  admin_ = server_->adminPort() ? "127.0.0.1:" + std::to_string(server_->adminPort()) : server_->adminWhere();
  thread_ = std::thread([this] { io_.run(); });
}

void ServerFixture::Stop() {
  // A thread that is not joinable means Stop already ran, so calling it from the test and again
  // from the destructor is harmless.
  if (!thread_.joinable()) return;
  // Stopping is posted so the server shuts down on the thread that runs its handlers; io_.stop
  // then lets run() return and the join finish.
  asio::post(io_, [this] {
    server_->Stop();
    io_.stop();
  });
  thread_.join();
  server_.reset();
  // The store is finished after the server is gone so jobs the server queued are still written,
  // waiting at most 30 seconds.
  store_->Finish(std::chrono::seconds(30));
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
  // The receive buffer is set before connect so it can affect the window the connection opens
  // with.
  if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("connect failed");
}

namespace {

// A numeric IPv4 or IPv6 address with a port; throws on anything else.
sockaddr_storage NumericAddress(const std::string& host, uint16_t port, socklen_t* length) {
  sockaddr_storage storage{};
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  // IPv4 is tried first, then IPv6; the zeroed storage leaves unused fields at zero, and length
  // tells bind or connect which form was filled.
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    *length = sizeof *v4;
  } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    *length = sizeof *v6;
  } else {
    throw std::runtime_error("not a numeric address: " + host);
  }
  return storage;
}

}  // namespace

TestClient::TestClient(const std::string& from, const std::string& host, uint16_t port) {
  socklen_t toLength = 0, fromLength = 0;
  const sockaddr_storage to = NumericAddress(host, port, &toLength);
  // Port 0 on the source lets the kernel pick the local port while fixing the local address.
  const sockaddr_storage source = NumericAddress(from, 0, &fromLength);
  fd_ = ::socket(to.ss_family, SOCK_STREAM, 0);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&source), fromLength) != 0 ||
      ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), toLength) != 0) {
    // errno is copied before Close, whose close call could change it.
    const std::string why = std::strerror(errno);
    Close();
    throw std::runtime_error("cannot connect from " + from + " to " + host + ": " + why);
  }
}

TestClient::~TestClient() { Close(); }

void TestClient::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void TestClient::Send(const Frame& f) { SendBytes(f.data(), f.size()); }

// Partial sends are resumed; MSG_NOSIGNAL turns a write to a closed peer into an error instead of
// SIGPIPE, and any error just stops sending.
void TestClient::SendBytes(const uint8_t* data, std::size_t n) {
  while (n > 0 && fd_ >= 0) {
    ssize_t k = ::send(fd_, data, n, MSG_NOSIGNAL);
    if (k <= 0) return;
    data += k;
    n -= static_cast<std::size_t>(k);
  }
}

// Reads until the default Frame is full; each poll gets only the time left, so with 3000 ms and
// 1200 spent the next poll waits 1800. A frame still partial at the deadline, or cut off by a
// close, yields nullopt.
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
    // recv returning 0 (orderly close) or an error counts as closed; any data read is dropped and
    // the wait goes on.
    if (::recv(fd_, buf, sizeof buf, 0) <= 0) return true;
  }
}

bool TestClient::Quiet(Ms timeout) {
  pollfd p{fd_, POLLIN, 0};
  // Only a timeout with nothing readable counts as quiet; a closed connection polls readable and
  // so is not quiet.
  return ::poll(&p, 1, static_cast<int>(timeout.count())) == 0;
}

Frame TestClient::LoginFrame(const std::string& account, std::string key) {
  // A key minted with kSecret is accepted only by servers run with that secret; the child program
  // needs a key minted with kProgramSecret.
  if (key.empty()) key = MintSessionKey(kSecret, account);
  return EncodeLogin({false, account, key, 0, 0}).value();
}

// Seats become one-hot bits: seat 2 is 4, seat 3 is 8.
Frame ReadyFrame(int seat) { return vorlan::ReadyFrame(static_cast<uint8_t>(1 << seat)); }

Frame PassFrame(int seat) { return vorlan::PassFrame(static_cast<uint8_t>(1 << seat)); }

Frame PlayFrame(int seat, const Cards& cards) {
  PlayMsg m;
  m.seatBit = static_cast<uint8_t>(1 << seat);
  m.kind = play::kPlay;
  m.count = static_cast<uint8_t>(cards.size());
  m.groupSize = static_cast<uint8_t>(cards.size());
  // At most kHandSize cards are copied; each gets its tag from TagOf.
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
  // Bytes that would pass kTextEnd are left out, so long text is truncated to the chat text area.
  for (std::size_t i = 0; i < gbkBytes.size() && chat::kText + i < chat::kTextEnd; ++i) {
    f[chat::kText + i] = static_cast<uint8_t>(gbkBytes[i]);
  }
  return f;
}

std::string AdminCommand(const std::string& admin, const std::string& line) {
  asio::io_context io;
  asio::generic::stream_protocol::socket s(io);
  // A slash means a Unix socket path; otherwise the last colon splits host from port.
  if (admin.find('/') != std::string::npos) {
    s.connect(asio::local::stream_protocol::endpoint(admin));
  } else {
    const auto colon = admin.rfind(':');
    s.connect(asio::ip::tcp::endpoint(asio::ip::make_address(admin.substr(0, colon)),
                                      static_cast<uint16_t>(std::stoi(admin.substr(colon + 1)))));
  }
  asio::write(s, asio::buffer(line + "\n"));
  asio::streambuf buf;
  asio::error_code ec;
  // A read error is ignored and whatever arrived is returned, empty if nothing did.
  asio::read_until(s, buf, '\n', ec);
  std::string out(asio::buffers_begin(buf.data()), asio::buffers_end(buf.data()));
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace vorlan::server::testing

namespace vorlan::server::testing {

ServerProgram::ServerProgram(const Setup& setup) {
  static std::atomic<int> counter{0};
  // The stderr file is named by pid and counter so programs in one or several test runs do not
  // share it.
  errPath_ = (std::filesystem::temp_directory_path() /
              ("vorlan-program-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".err"))
                 .string();
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  // In the child, stdout becomes the pipe's write end and stderr the file, before the environment
  // and limits are set and the binary is exec'd; 127 reports an exec that failed.
  if (pid_ == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) ::dup2(err, 2);
    // putenv keeps the pointer it is given, so each string is copied to memory that outlives the
    // loop.
    for (const std::string& e : setup.env) ::putenv(::strdup(e.c_str()));
    for (int i = 0; i < setup.inheritedFds; ++i) ::open("/dev/null", O_RDONLY);  // not close-on-exec
    if (setup.fdLimit > 0) {
      const int hard = setup.fdHardLimit > 0 ? setup.fdHardLimit : setup.fdLimit;
      rlimit r{static_cast<rlim_t>(setup.fdLimit), static_cast<rlim_t>(hard)};
      ::setrlimit(RLIMIT_NOFILE, &r);
    }
    std::vector<char*> argv{const_cast<char*>(VORLAN_SERVER_BINARY)};
    for (const std::string& a : setup.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VORLAN_SERVER_BINARY, argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent closes the write end so a read sees end-of-file once the child exits.
  out_ = fds[0];
}

void ServerProgram::Signal(int signal) {
  // After Wait has recorded a status the pid is reaped, so no signal is sent to it.
  if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

ServerProgram::~ServerProgram() {
  // A program still running gets SIGTERM and three seconds, then SIGKILL and three more.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGTERM);
    if (!Wait(Ms(3000))) {
      ::kill(pid_, SIGKILL);
      Wait(Ms(3000));
    }
  }
  if (out_ >= 0) ::close(out_);
  std::error_code ec;
  std::filesystem::remove(errPath_, ec);
}

// Reads one byte at a time so nothing past the first newline is taken; the line is kept and later
// calls return it at once. On timeout or end of output a static empty string is returned.
const std::string& ServerProgram::Started(Ms timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!lineRead_) {
    const auto left = std::chrono::duration_cast<Ms>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p{out_, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char c;
    if (::read(out_, &c, 1) != 1) break;
    if (c == '\n') {
      lineRead_ = true;
    } else {
      line_ += c;
    }
  }
  static const std::string none;
  return lineRead_ ? line_ : none;
}

uint16_t ServerProgram::port() {
  const std::string& line = Started();
  const auto at = line.find("listening on ");
  if (at == std::string::npos) return 0;
  // HOST:PORT, where an IPv6 host has colons of its own.
  const std::string where = line.substr(at + 13, line.find(' ', at + 13) - (at + 13));
  return static_cast<uint16_t>(std::stoi(where.substr(where.rfind(':') + 1)));
}

std::string ServerProgram::admin() {
  const std::string& line = Started();
  const auto at = line.find(" admin ");
  // Everything after " admin " (seven characters) to the end of the line is the admin address.
  return at == std::string::npos ? std::string() : line.substr(at + 7);
}

// Polls waitpid without blocking every 10 ms; a signal death is reported as 128 plus its number,
// so SIGKILL gives 137. The status is cached for later calls.
std::optional<int> ServerProgram::Wait(Ms timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!status_) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(Ms(10));
  }
  return status_;
}

double ServerProgram::CpuSeconds() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  const std::string stat(std::istreambuf_iterator<char>(in), {});
  // Fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::string ServerProgram::Errors() const {
  std::ifstream in(errPath_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path = std::filesystem::temp_directory_path() /
         ("vorlan-t-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  // owner_all leaves the folder readable and writable by its owner only.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

std::vector<std::string> ProgramArgs(const TempDir& dir, std::vector<std::string> more) {
  const auto secret = dir.path / "secret";
  // The secret is written without a trailing newline, then restricted to owner read and write.
  std::ofstream(secret) << kProgramSecret;
  std::filesystem::permissions(secret, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Listening on port 0 lets the program pick a free port, which port() reads from its start-up
  // line.
  std::vector<std::string> args = {"--listen", "127.0.0.1:0", "--secret-file", secret.string(),
                                   "--db", (dir.path / "players.db").string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

}  // namespace vorlan::server::testing
