// The per-address cap of the real program, with clients on many IPv6 and
// IPv4 addresses. Those addresses exist only in a network namespace of the
// test's own, so the test needs root (as CI runs) and skips otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "harness.h"
#include "keys/session_key.h"
#include "server/wire.h"

namespace vorlan::server::testing {
namespace {

// Moves the calling thread, and the processes it starts, into a new network
// namespace with only a loopback device; returns to the old one when it goes.
class PrivateNetwork {
 public:
  PrivateNetwork() {
    if (::geteuid() != 0) {
      skipReason_ = "not root: the test makes a network namespace of its own (CI runs as root)";
      return;
    }
    if (std::system("command -v ip >/dev/null") != 0) {
      skipReason_ = "ip not installed (tools/install-deps.sh installs iproute2)";
      return;
    }
    home_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (home_ < 0 || ::unshare(CLONE_NEWNET) != 0) {
      skipReason_ = std::string("no network namespace here: ") + std::strerror(errno);
      return;
    }
    entered_ = true;
    if (!Run("ip link set lo up")) skipReason_ = "cannot bring up the namespace's loopback";
  }
  ~PrivateNetwork() {
    if (entered_) ::setns(home_, CLONE_NEWNET);
    if (home_ >= 0) ::close(home_);
  }
  PrivateNetwork(const PrivateNetwork&) = delete;
  PrivateNetwork& operator=(const PrivateNetwork&) = delete;

  const std::string& skipReason() const { return skipReason_; }

  // Puts an address on the loopback device: "2001:db8:1::a/64" or "127.0.0.2/8".
  bool Add(const std::string& address) {
    const bool v6 = address.find(':') != std::string::npos;
    return Run(std::string("ip ") + (v6 ? "-6 " : "-4 ") + "addr add " + address + " dev lo" +
               (v6 ? " nodad" : ""));
  }

 private:
  static bool Run(const std::string& command) { return std::system((command + " 2>&1").c_str()) == 0; }

  int home_ = -1;
  bool entered_ = false;
  std::string skipReason_;
};

bool LogsIn(TestClient& c, const std::string& account) {
  c.Send(TestClient::LoginFrame(account, MintSessionKey(kProgramSecret, account)));
  auto reply = c.Next();
  return reply && DecodeLoginReply(*reply).result == kLoginAccepted;
}

// A café's players share one IPv4 address, so IPv4 counts exactly; an IPv6
// user holds a whole /64 and could otherwise take a new address per connection.
TEST(PerAddressCap, TheProgramCountsIPv6ByItsSlash64AndIPv4Exactly) {
  PrivateNetwork net;
  if (!net.skipReason().empty()) GTEST_SKIP() << net.skipReason();
  for (const char* address : {"2001:db8:1::1/64", "2001:db8:1::a/64", "2001:db8:1::b/64", "2001:db8:1::c/64",
                              "2001:db8:2::a/64", "127.0.0.2/8"}) {
    ASSERT_TRUE(net.Add(address)) << address;
  }
  TempDir dir;
  // "::" takes IPv4 clients too, as mapped addresses.
  ServerProgram server({ProgramArgs(dir, {"--listen", ":::0", "--max-per-address", "2", "--admin", "off"}),
                        {"XDG_RUNTIME_DIR=" + dir.path.string()}});
  const uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.Errors();

  const struct {
    const char* from;
    const char* to;
    bool admitted;
  } arrivals[] = {
      {"2001:db8:1::a", "2001:db8:1::1", true},
      {"2001:db8:1::b", "2001:db8:1::1", true},   // the /64's second
      {"2001:db8:1::c", "2001:db8:1::1", false},  // a third address of the same /64
      {"2001:db8:2::a", "2001:db8:1::1", true},   // the next /64 counts apart
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "127.0.0.1", false},  // the address's third
      {"127.0.0.2", "127.0.0.1", true},   // its IPv4 neighbour counts apart
  };
  std::vector<std::unique_ptr<TestClient>> held;
  int n = 0;
  for (const auto& a : arrivals) {
    SCOPED_TRACE(std::string(a.from) + " -> " + a.to);
    auto client = std::make_unique<TestClient>(a.from, a.to, port);
    if (a.admitted) {
      EXPECT_TRUE(LogsIn(*client, "cap" + std::to_string(n++)));
      held.push_back(std::move(client));
    } else {
      EXPECT_TRUE(client->ClosedWithin(Ms(1000))) << "one over the cap is closed at once";
    }
  }
}

}  // namespace
}  // namespace vorlan::server::testing
