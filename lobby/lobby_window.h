// The lobby stand-in's one window: the seat form, the "入座" button that
// sets the nickname through the server's admin interface and starts the
// table client, buttons that send the lobby's commands to the
// table window, and a log of what the table window tells us.
#pragma once

#include <QProcess>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "lobby/session.h"
#include "platform/window_bus.h"

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSocketNotifier;
class QSpinBox;

namespace vorlan::lobby {

struct LobbyOptions {
  Seat seat;                  // the form's starting values and the fixed titles
  std::string secretFile;     // where the server secret lives; read on each sit-down
  std::string clientProgram;  // the table client to start
  std::string nickname;       // the form's starting nickname; empty: the server's own
  std::string adminAddress;   // the server's admin socket path or loopback HOST:PORT; empty: none
  // Where the server is chosen at each sit-down, in place of the form's:
  std::string storeUri;              // the servers table of this PostgreSQL store
  std::vector<std::string> servers;  // or the first of these HOST:PORTs that answers
};

class LobbyWindow : public QWidget {
  Q_OBJECT

 public:
  LobbyWindow(LobbyOptions options, std::string runtimeDir);
  ~LobbyWindow() override;

  // Binds our title on the window bus; false when another live lobby holds it.
  bool Listen();
  // What "入座" does: checks the form, builds the argument, starts the client.
  void SitDown();
  // Ends the client we started: terminate, then kill after a short grace.
  void EndClient();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildForm();
  QGroupBox* BuildServerBox();
  QGroupBox* BuildProxyBox();
  void EnableProxyFields();
  void BuildSitButton();
  QHBoxLayout* BuildCommandButtons();
  Seat SeatFromForm() const;
  bool ChoosesServer() const { return !options_.storeUri.empty() || !options_.servers.empty(); }
  // Puts the chosen server into `seat` and the form; false, and logged why,
  // when there is none to choose.
  bool ChooseServer(Seat* seat);
  std::optional<std::string> FirstAnswering(const std::string& account);
  void OnBusReadable();
  void SendToTable(uint32_t message, const char* what);
  void Log(const QString& line);
  void UpdateButtons();
  void SetNickname(const std::string& account, const std::string& nickname);

  LobbyOptions options_;
  WindowBus bus_;
  std::unique_ptr<QSocketNotifier> busNotifier_;
  QProcess* client_ = nullptr;

  QLineEdit* account_ = nullptr;
  QLineEdit* host_ = nullptr;
  QSpinBox* port_ = nullptr;
  QLineEdit* room_ = nullptr;
  QLineEdit* nickname_ = nullptr;
  QComboBox* proxyType_ = nullptr;
  QLineEdit* proxyHost_ = nullptr;
  QSpinBox* proxyPort_ = nullptr;
  QLineEdit* proxyUser_ = nullptr;
  QLineEdit* proxyPassword_ = nullptr;
  QPushButton* sit_ = nullptr;
  QListWidget* log_ = nullptr;
};

}  // namespace vorlan::lobby
