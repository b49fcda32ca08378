#include "lobby/lobby_window.h"

#include "lobby/server_choice.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QListWidget>
#include <QPushButton>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTime>
#include <QVBoxLayout>
#include <cstdio>

namespace vorlan::lobby {
namespace {

// How long the client gets to end on its own before it is killed.
constexpr int kClientGraceMs = 2000;
// The admin interface is on this machine: it answers at once or not at all.
constexpr int kAdminWaitMs = 2000;
// A game server from --servers that has not accepted by then is passed over.
constexpr int kServerProbeMs = 1500;

QString Q(const std::string& s) { return QString::fromStdString(s); }
// Trims the text, so stray blanks never reach the seat; the proxy password deliberately skips
// this.
std::string S(const QString& s) { return s.trimmed().toStdString(); }

int64_t UnixNow() { return QDateTime::currentSecsSinceEpoch(); }

}  // namespace

LobbyWindow::LobbyWindow(LobbyOptions options, std::string runtimeDir)
    : options_(std::move(options)), bus_(std::move(runtimeDir)) {
  setWindowTitle(Q(options_.seat.lobbyTitle));
  // BuildForm creates log_ and sit_, so Log and UpdateButtons may only run after it.
  BuildForm();
  UpdateButtons();
  Log(QStringLiteral("大厅“%1”已打开").arg(Q(options_.seat.lobbyTitle)));
  if (options_.secretFile.empty()) {
    Log(QStringLiteral("没有指定服务器密钥文件（--secret-file），无法入座"));
  }
}

// Ending the client here means closing or destroying the window never leaves the table process
// running.
LobbyWindow::~LobbyWindow() { EndClient(); }

void LobbyWindow::BuildForm() {
  QGroupBox* server = BuildServerBox();
  QGroupBox* proxy = BuildProxyBox();
  auto* forms = new QHBoxLayout;
  forms->addWidget(server);
  forms->addWidget(proxy);
  BuildSitButton();
  QHBoxLayout* commands = BuildCommandButtons();
  log_ = new QListWidget;
  log_->setObjectName("log");
  log_->setUniformItemSizes(true);

  auto* top = new QVBoxLayout(this);
  top->addLayout(forms);
  top->addWidget(sit_);
  top->addWidget(
      new QLabel(QStringLiteral("发给牌桌窗口“%1”：").arg(Q(TableWindowTitle(options_.seat)))));
  top->addLayout(commands);
  top->addWidget(new QLabel(QStringLiteral("消息记录")));
  top->addWidget(log_, 1);
  resize(640, 520);
}

QGroupBox* LobbyWindow::BuildServerBox() {
  const Seat& seat = options_.seat;
  auto* server = new QGroupBox(QStringLiteral("账号与服务器"));
  auto* serverForm = new QFormLayout(server);
  account_ = new QLineEdit(Q(seat.account));
  account_->setObjectName("account");
  account_->setMaxLength(16);
  host_ = new QLineEdit(Q(seat.host));
  host_->setObjectName("host");
  port_ = new QSpinBox;
  port_->setObjectName("port");
  // QSpinBox clamps setValue to its range, so a starting port outside 1–32767 shows as the nearest
  // bound.
  port_->setRange(1, 32767);
  port_->setValue(seat.port);
  // The host and port cannot be typed here; ChooseServer fills them in at each sit-down.
  if (ChoosesServer()) {
    // Chosen at each sit-down from the store or the list, and shown here.
    host_->clear();
    host_->setPlaceholderText(QStringLiteral("入座时自动选择"));
    host_->setEnabled(false);
    port_->setEnabled(false);
  }
  room_ = new QLineEdit(Q(seat.room));
  room_->setObjectName("room");
  serverForm->addRow(QStringLiteral("账号"), account_);
  serverForm->addRow(QStringLiteral("服务器"), host_);
  serverForm->addRow(QStringLiteral("端口"), port_);
  serverForm->addRow(QStringLiteral("房间"), room_);
  nickname_ = new QLineEdit(Q(options_.nickname));
  nickname_->setObjectName("nickname");
  nickname_->setMaxLength(16);
  nickname_->setPlaceholderText(QStringLiteral("留空则用服务器保存的昵称"));
  serverForm->addRow(QStringLiteral("昵称"), nickname_);
  return server;
}

QGroupBox* LobbyWindow::BuildProxyBox() {
  const Seat& seat = options_.seat;
  auto* proxy = new QGroupBox(QStringLiteral("代理"));
  auto* proxyForm = new QFormLayout(proxy);
  proxyType_ = new QComboBox;
  proxyType_->setObjectName("proxyType");
  proxyType_->addItem(QStringLiteral("直连"), 0);
  proxyType_->addItem(QStringLiteral("SOCKS5"), 5);
  // Only 5 selects the SOCKS5 row; any other starting type shows as direct.
  proxyType_->setCurrentIndex(seat.proxyType == 5 ? 1 : 0);
  proxyHost_ = new QLineEdit(Q(seat.proxyHost));
  proxyHost_->setObjectName("proxyHost");
  proxyPort_ = new QSpinBox;
  proxyPort_->setObjectName("proxyPort");
  // The proxy port may be 0, unlike the server port, since it means nothing when connecting
  // directly.
  proxyPort_->setRange(0, 32767);
  proxyPort_->setValue(seat.proxyPort);
  proxyUser_ = new QLineEdit(Q(seat.proxyUser));
  proxyUser_->setObjectName("proxyUser");
  proxyPassword_ = new QLineEdit;
  proxyPassword_->setObjectName("proxyPassword");
  proxyPassword_->setEchoMode(QLineEdit::Password);
  proxyPassword_->setMaxLength(255);
  proxyForm->addRow(QStringLiteral("类型"), proxyType_);
  proxyForm->addRow(QStringLiteral("地址"), proxyHost_);
  proxyForm->addRow(QStringLiteral("端口"), proxyPort_);
  proxyForm->addRow(QStringLiteral("用户名"), proxyUser_);
  proxyForm->addRow(QStringLiteral("密码"), proxyPassword_);
  connect(proxyType_, &QComboBox::currentIndexChanged, this, &LobbyWindow::EnableProxyFields);
  // Called once now, so the fields start out matching the starting proxy type.
  EnableProxyFields();
  return proxy;
}

// The proxy's fields take input only when a proxy is chosen.
void LobbyWindow::EnableProxyFields() {
  // Judges by the item's data (0 or 5), not its index.
  const bool on = proxyType_->currentData().toInt() == 5;
  for (QWidget* w : {static_cast<QWidget*>(proxyHost_), static_cast<QWidget*>(proxyPort_),
                     static_cast<QWidget*>(proxyUser_), static_cast<QWidget*>(proxyPassword_)}) {
    w->setEnabled(on);
  }
}

void LobbyWindow::BuildSitButton() {
  sit_ = new QPushButton(QStringLiteral("入座"));
  sit_->setObjectName("sit");
  // As the default button, Enter in the form triggers a sit-down.
  sit_->setDefault(true);
  sit_->setMinimumHeight(32);
  connect(sit_, &QPushButton::clicked, this, &LobbyWindow::SitDown);
}

// The lobby's four commands to the table window.
QHBoxLayout* LobbyWindow::BuildCommandButtons() {
  struct Command {
    const char* label;
    uint32_t message;
    const char* what;
  };
  static constexpr Command kCommands[] = {
      {"查询牌局 (1125)", 1125, "1125 询问是否在打牌"},
      {"查询／空闲时离桌 (771)", 771, "771 询问，空闲则离桌"},
      {"离桌 (1024)", 1024, "1024 立即离桌"},
      {"重新连接 (22)", 22, "22 重新连接服务器"},
  };
  auto* commands = new QHBoxLayout;
  for (const Command& c : kCommands) {
    auto* b = new QPushButton(QString::fromUtf8(c.label));
    // Each button is named after its message, e.g. "send1125", so it can be found by name.
    b->setObjectName(QStringLiteral("send%1").arg(c.message));
    // `c` is captured by value from the static table, so the lambda needs nothing else to outlive
    // the loop.
    connect(b, &QPushButton::clicked, this, [this, c] { SendToTable(c.message, c.what); });
    commands->addWidget(b);
  }
  return commands;
}

Seat LobbyWindow::SeatFromForm() const {
  // Starts from the configured seat so fields not on the form, such as the titles, carry over
  // unchanged.
  Seat seat = options_.seat;
  seat.account = S(account_->text());
  seat.host = S(host_->text());
  seat.port = port_->value();
  seat.room = S(room_->text());
  seat.proxyType = proxyType_->currentData().toInt();
  seat.proxyHost = S(proxyHost_->text());
  seat.proxyPort = proxyPort_->value();
  seat.proxyUser = S(proxyUser_->text());
  // A password may begin or end with blanks; take it as typed.
  seat.proxyPassword = proxyPassword_->text().toStdString();
  return seat;
}

bool LobbyWindow::Listen() {
  int fd = bus_.Bind(options_.seat.lobbyTitle);
  if (fd < 0) return false;
  // The notifier fires when the bus descriptor becomes readable, and OnBusReadable then drains
  // every waiting message.
  busNotifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  connect(busNotifier_.get(), &QSocketNotifier::activated, this, &LobbyWindow::OnBusReadable);
  return true;
}

void LobbyWindow::OnBusReadable() {
  for (const WindowMessage& m : bus_.Drain()) {
    Log(QStringLiteral("← ") + Q(DescribeTableMessage(m.message, m.wparam)));
    // Every message is logged; only a system command with the restore or minimize parameter acts
    // on the window.
    if (m.message != kWmSysCommand) continue;
    if (m.wparam == kScRestore) {
      showNormal();
      raise();
      activateWindow();
    } else if (m.wparam == kScMinimize) {
      showMinimized();
    }
  }
}

void LobbyWindow::SendToTable(uint32_t message, const char* what) {
  const std::string title = TableWindowTitle(options_.seat);
  // The command goes out with both parameters zero; Deliver returns false when no window holds the
  // table's title.
  if (bus_.Deliver(title, {message, 0, 0})) {
    Log(QStringLiteral("→ ") + QString::fromUtf8(what));
  } else {
    Log(QStringLiteral("找不到牌桌窗口“%1”，未发送 %2").arg(Q(title)).arg(message));
  }
}

void LobbyWindow::SitDown() {
  // Only one client at a time: while one runs, the sit button is disabled and this returns early.
  if (client_) {
    Log(QStringLiteral("牌桌已经打开"));
    return;
  }
  Seat seat = SeatFromForm();
  // ChooseServer logs its own reason, so this returns without another line.
  if (ChoosesServer() && !ChooseServer(&seat)) return;
  if (auto problem = CheckSeat(seat)) {
    Log(QStringLiteral("无法入座：") + Q(*problem));
    return;
  }
  if (options_.secretFile.empty()) {
    Log(QStringLiteral("无法入座：没有服务器密钥文件（--secret-file）"));
    return;
  }
  std::string error;
  // The secret is read anew at every sit-down, so a replaced file takes effect without restarting
  // the lobby.
  std::optional<std::string> secret = ReadSecretFile(options_.secretFile, &error);
  if (!secret) {
    Log(QStringLiteral("无法入座：") + Q(error));
    return;
  }
  const QString program = Q(options_.clientProgram);
  if (!QFileInfo(program).isExecutable()) {
    Log(QStringLiteral("无法入座：找不到牌桌程序 ") + program);
    return;
  }

  // The nickname shows from the login that follows; a failure to set it is
  // told and the user sits down all the same.
  if (const std::string nickname = S(nickname_->text()); !nickname.empty()) {
    // Done before the client starts, so the login that follows already sees the new nickname.
    SetNickname(seat.account, nickname);
  }

  // An argument list, never a shell: the fields are the user's text.
  const QStringList arguments{Q(BuildLaunchArgument(seat, MintSessionKey(*secret, seat.account)))};
  client_ = new QProcess(this);
  client_->setProcessChannelMode(QProcess::ForwardedChannels);
  connect(client_, &QProcess::started, this,
          [this] { Log(QStringLiteral("牌桌已启动（进程 %1）").arg(client_->processId())); });
  connect(client_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
    // Only a failed start is handled here; when that happens no finished signal follows, so this
    // lambda must release client_ itself.
    if (e != QProcess::FailedToStart) return;
    Log(QStringLiteral("牌桌启动失败：") + client_->errorString());
    client_->deleteLater();
    client_ = nullptr;
    UpdateButtons();
  });
  connect(client_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    Log(status == QProcess::NormalExit ? QStringLiteral("牌桌已退出（代码 %1）").arg(code)
                                       : QStringLiteral("牌桌异常结束"));
    // deleteLater, not delete, because this runs inside a signal sent by that very process.
    client_->deleteLater();
    client_ = nullptr;
    UpdateButtons();
  });
  Log(QStringLiteral("入座：%1 @ %2:%3 房间“%4”")
          .arg(Q(seat.account), Q(seat.host))
          .arg(seat.port)
          .arg(Q(seat.room)));
  // Starting is asynchronous; client_ is already set, so UpdateButtons disables the sit button at
  // once.
  client_->start(program, arguments);
  UpdateButtons();
}

bool LobbyWindow::ChooseServer(Seat* seat) {
  std::string address;
  // The store wins whenever its URI is set; main refuses --store together with --servers.
  if (!options_.storeUri.empty()) {
    std::string error;
    const std::optional<ServerRow> row = PickFromStore(options_.storeUri, UnixNow(), &error);
    if (!row) {
      Log(QStringLiteral("无法入座：") + Q(error));
      return false;
    }
    address = row->address;
    Log(QStringLiteral("选定服务器 %1（%2 人，%3 桌在玩）")
            .arg(Q(address))
            .arg(row->players)
            .arg(row->tables));
  } else {
    const std::optional<std::string> answering = FirstAnswering(seat->account);
    if (!answering) {
      Log(QStringLiteral("无法入座：所列的服务器都没有应答"));
      return false;
    }
    address = *answering;
    Log(QStringLiteral("选定服务器 %1").arg(Q(address)));
  }
  // Writes the chosen host and port into both the seat and the form, so the form shows where the
  // user sits.
  vorlan::server::SplitAddress(address, &seat->host, &seat->port);
  host_->setText(Q(seat->host));
  port_->setValue(seat->port);
  return true;
}

std::optional<std::string> LobbyWindow::FirstAnswering(const std::string& account) {
  // Probes are synchronous: the window waits up to kServerProbeMs for each address in turn, in
  // TryOrder's order for this account.
  for (const std::string& address : TryOrder(options_.servers, account)) {
    std::string host;
    int port = 0;
    if (!vorlan::server::SplitAddress(address, &host, &port)) continue;
    QTcpSocket probe;
    probe.connectToHost(Q(host), static_cast<quint16>(port));
    if (probe.waitForConnected(kServerProbeMs)) {
      // Only acceptance is tested; the connection is dropped at once.
      probe.abort();
      return address;
    }
    Log(QStringLiteral("服务器 %1 没有应答：%2").arg(Q(address), probe.errorString()));
  }
  return std::nullopt;
}

void LobbyWindow::SetNickname(const std::string& account, const std::string& nickname) {
  std::string why;
  const std::optional<std::string> line = NicknameCommand(account, nickname, &why);
  if (!line) {
    Log(QStringLiteral("无法设置昵称：") + Q(why));
    return;
  }
  const std::string& address = options_.adminAddress;
  const std::size_t colon = address.rfind(':');
  const bool socketPath = address.find('/') != std::string::npos;
  if (address.empty() || (!socketPath && colon == std::string::npos)) {
    Log(QStringLiteral("无法设置昵称：没有指定服务器管理地址（--admin）"));
    return;
  }
  // The server's default is a Unix socket; a loopback TCP port also works.
  QLocalSocket local;
  QTcpSocket tcp;
  QIODevice* admin = nullptr;
  bool connected = false;
  if (socketPath) {
    local.connectToServer(Q(address));
    connected = local.waitForConnected(kAdminWaitMs);
    admin = &local;
  } else {
    // toUShort returns 0 for a port that is not a number.
    tcp.connectToHost(Q(address.substr(0, colon)), QString::fromStdString(address.substr(colon + 1)).toUShort());
    connected = tcp.waitForConnected(kAdminWaitMs);
    admin = &tcp;
  }
  QString reply;
  if (connected) {
    admin->write(line->data(), static_cast<qint64>(line->size()));
    // Keeps waiting until a whole line has arrived or a wait of kAdminWaitMs passes with nothing
    // read.
    while (!admin->canReadLine() && admin->waitForReadyRead(kAdminWaitMs)) {
    }
    reply = QString::fromUtf8(admin->readLine()).trimmed();
  }
  // Only the exact reply "ok" counts; an empty reply falls back to the socket's error text.
  if (reply == QStringLiteral("ok")) {
    Log(QStringLiteral("昵称已设为“%1”").arg(Q(nickname)));
  } else {
    Log(QStringLiteral("设置昵称失败：") + (reply.isEmpty() ? admin->errorString() : reply));
  }
}

void LobbyWindow::EndClient() {
  if (!client_) return;
  // client_ is cleared and the signals cut first, so the finished lambda cannot also log or delete
  // this process.
  QProcess* p = client_;
  client_ = nullptr;
  p->disconnect(this);
  if (p->state() != QProcess::NotRunning) {
    p->terminate();
    // Two seconds after terminate, then kill, and at most one more second before the object is
    // deleted.
    if (!p->waitForFinished(kClientGraceMs)) {
      p->kill();
      p->waitForFinished(1000);
    }
    Log(QStringLiteral("已结束牌桌"));
  }
  delete p;
  UpdateButtons();
}

void LobbyWindow::closeEvent(QCloseEvent* event) {
  EndClient();
  event->accept();
}

void LobbyWindow::changeEvent(QEvent* event) {
  // Logs each change to or from the minimized state, then lets QWidget handle the event as usual.
  if (event->type() == QEvent::WindowStateChange) {
    Log(isMinimized() ? QStringLiteral("大厅窗口已最小化") : QStringLiteral("大厅窗口已还原"));
  }
  QWidget::changeEvent(event);
}

void LobbyWindow::Log(const QString& line) {
  const QString stamped = QTime::currentTime().toString(QStringLiteral("HH:mm:ss  ")) + line;
  log_->addItem(stamped);
  log_->scrollToBottom();
  // Mirrored to stdout so the terminal (and the tests) can follow along.
  std::printf("lobby: %s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Called after every change to client_, keeping the sit button enabled exactly while no client
// runs.
void LobbyWindow::UpdateButtons() { sit_->setEnabled(client_ == nullptr); }

}  // namespace vorlan::lobby
