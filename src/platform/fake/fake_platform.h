// The platform for tests: a virtual clock that fires timers in order, an
// in-memory socket, recorded window messages and dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/platform.h"
#include "platform/fake/fake_components.h"
#include "platform/fake/fake_sound.h"

namespace vorlan::fake {

class FakeLoop : public EventLoop {
 public:
  std::unique_ptr<Timer> CreateTimer(int intervalMs, std::function<void()> onTick) override;
  bool WaitPumping(int limitMs, const std::function<bool()>& done) override;
  void Sleep(int ms) override { now_ += ms; }
  int64_t NowMs() const override { return now_; }
  void Quit(int exitCode) override { exitCode_ = exitCode; }

  // Moves the clock forward by `ms`, firing every timer that falls due.
  void Advance(int64_t ms);
  // Run around every timer tick, where the real loop brings the screen in
  // line with the table.
  std::function<void()> beforeTimer, afterTimer;
  std::optional<int> exitCode() const { return exitCode_; }

  struct TimerState {
    int interval = 0;
    bool enabled = false;
    int64_t due = 0;
    std::function<void()> onTick;
    bool alive = true;
  };

 private:
  bool FireNext(int64_t until);

  int64_t now_ = 0;
  std::vector<std::shared_ptr<TimerState>> timers_;
  std::optional<int> exitCode_;
};

class FakeSocket : public TcpSocket {
 public:
  void Connect(const std::string& host, uint16_t port) override;
  void Close() override { state_ = SocketState::Closed; }
  SocketState State() const override { return state_; }
  void Send(const uint8_t* data, std::size_t len) override;
  std::vector<uint8_t> ReadAll() override;
  bool ConnectFailed() const override { return failed_; }

  // Test side.
  bool acceptConnects = true;   // Connect reaches Connected at once
  bool refuseConnects = false;  // Connect fails at once (nobody listens)
  void FailConnect() {
    failed_ = true;
    state_ = SocketState::Closed;
  }
  void Deliver(const std::vector<uint8_t>& bytes);
  void DeliverFrame(const std::array<uint8_t, 272>& frame);
  void PeerCloses();
  // Whole frames written so far (a partial tail is kept aside).
  std::vector<std::array<uint8_t, 272>> SentFrames() const;
  void ClearSent() { sent_.clear(); }
  // Every byte written so far, frames or not (a proxy handshake).
  const std::vector<uint8_t>& SentBytes() const { return sent_; }

  std::string host;
  uint16_t port = 0;
  int connects = 0;

 private:
  SocketState state_ = SocketState::Closed;
  bool failed_ = false;
  std::vector<uint8_t> incoming_;
  std::vector<uint8_t> sent_;
};

class FakeWindows : public WindowMessages {
 public:
  bool Exists(const std::string& title) override { return open.count(title) > 0; }
  bool Post(const std::string& title, WindowMessage m) override;
  bool Send(const std::string& title, WindowMessage m) override;
  bool Listen(const std::string& title, std::function<void(WindowMessage)> onMessage) override;

  // Test side.
  std::set<std::string> open;  // titles of windows that exist
  struct Record {
    std::string title;
    WindowMessage m;
    bool posted;
  };
  std::vector<Record> delivered;
  std::string listeningTitle;
  // Delivers a message to our own window.
  void ToTable(uint32_t message, uint32_t wparam = 0, uint32_t lparam = 0);
  // Message numbers posted to `title`, in order.
  std::vector<uint32_t> PostedTo(const std::string& title) const;

 private:
  std::function<void(WindowMessage)> handler_;
};

class FakeDialogs : public Dialogs {
 public:
  void MessageBox(const std::string& text, const std::string& caption) override {
    boxes.push_back({text, caption});
  }
  std::vector<std::pair<std::string, std::string>> boxes;
};

class FakeBrowser : public Browser {
 public:
  void Navigate(int pane, const std::string& url) override { urls[pane] = url; }
  void SetVisible(int pane, bool visible) override { shown[pane] = visible; }
  void Place(int pane, double left, double top, double width, double height) override {
    places[pane] = {left, top, width, height};
  }
  void OpenExternal(const std::string& url) override { opened.push_back(url); }
  void SetProxy(const std::string& host, uint16_t port, const std::string& user,
                const std::string& password) override {
    proxy = host + ":" + std::to_string(port) + " " + user + " " + password;
  }
  std::map<int, std::string> urls;
  std::string proxy;  // "host:port user password", empty without a proxy
  std::map<int, std::array<double, 4>> places;
  std::vector<std::string> opened;
  std::map<int, bool> shown;
};

// Everything a test needs, wired into one `Platform`.
struct FakePlatform {
  FakeLoop loop;
  FakeSocket socket;
  FakeWindows windows;
  FakeDialogs dialogs;
  FakeBrowser browser;
  FakeSound sound;
  FakeComponentHost components;
  bool otherInstance = false;
  Platform platform{.loop = loop,
                    .socket = socket,
                    .windows = windows,
                    .dialogs = dialogs,
                    .browser = browser,
                    .claimInstance = [this] { return !otherInstance; },
                    .screen = ScreenSize{1280, 1024},
                    .hasPicture = {},
                    .stateDir = "",
                    .sound = sound,
                    .startCaptionDrag = {},
                    .picturePixels = {},
                    .components = &components};
};

}  // namespace vorlan::fake
