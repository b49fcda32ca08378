// The line server under the test control: owner-only, one answer per line
// in order however the lines arrive, and clients that misbehave are dropped
// without disturbing the others.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <string>

#include "platform/qt/unix_line_server.h"

namespace vorlan::testing {
namespace {

int ConnectTo(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads from `fd` while running the event loop, until `lines` answer lines
// or the end; what was read.
std::string ReadLines(int fd, int lines) {
  std::string out;
  QElapsedTimer clock;
  clock.start();
  while (std::count(out.begin(), out.end(), '\n') < lines && clock.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) <= 0) continue;
    char buf[256];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

class ControlSocketTest : public ::testing::Test {
 protected:
  std::string path = (std::filesystem::temp_directory_path() /
                      ("vorlan-control-" + std::to_string(getpid()))).string();
  qt::UnixLineServer server{path, [](const std::string& line) { return "got " + line; }};
  ~ControlSocketTest() override { std::filesystem::remove(path); }
};

TEST_F(ControlSocketTest, OnlyTheOwnerMayConnect) {
  ASSERT_TRUE(server.listening());
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0077, 0u) << "group or others may connect";
}

TEST_F(ControlSocketTest, EachLineIsAnsweredInOrderHoweverItArrives) {
  const int fd = ConnectTo(path);
  ASSERT_GE(fd, 0);
  // Two lines in one write, one split over two writes, a CRLF ending.
  const std::string first = "state\nclick A 0 left\nvis";
  ASSERT_EQ(send(fd, first.data(), first.size(), 0), static_cast<ssize_t>(first.size()));
  EXPECT_EQ(ReadLines(fd, 2), "got state\ngot click A 0 left\n");
  ASSERT_EQ(send(fd, "ible Table\r\n", 12, 0), 12);
  EXPECT_EQ(ReadLines(fd, 1), "got visible Table\n");
  close(fd);
}

TEST_F(ControlSocketTest, AClientThatMisbehavesIsDroppedAndOthersGoOn) {
  const int gone = ConnectTo(path);
  const int flood = ConnectTo(path);
  const int good = ConnectTo(path);
  ASSERT_GE(gone, 0);
  ASSERT_GE(flood, 0);
  ASSERT_GE(good, 0);
  close(gone);  // leaves without a word
  const std::string endless(80 * 1024, 'x');  // no line end, ever
  send(flood, endless.data(), endless.size(), MSG_NOSIGNAL);
  EXPECT_EQ(ReadLines(flood, 1), "") << "an endless line is no command";
  ASSERT_EQ(send(good, "state\n", 6, 0), 6);
  EXPECT_EQ(ReadLines(good, 1), "got state\n");
  close(flood);
  close(good);
}

}  // namespace
}  // namespace vorlan::testing
