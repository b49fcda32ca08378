// vorlan-lobby: a stand-in for the game lobby. It starts the table client
// with its fifteen-field argument and speaks the lobby's window messages.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <optional>

#include "lobby/lobby_window.h"
#include "lobby/server_choice.h"
#include "platform/display.h"
#include "platform/paths.h"

namespace {

// A socket pair used as a self-pipe: the signal handler writes to [1] and Qt watches [0]; both
// stay -1 until CloseOnSignals succeeds.
int signalPipe[2] = {-1, -1};

// Only write() runs in the handler, since that is safe inside a signal handler; its one byte wakes
// the notifier.
void OnSignal(int) {
  char c = 1;
  [[maybe_unused]] ssize_t n = write(signalPipe[1], &c, 1);
}

// Ctrl-C in the terminal or a polite kill closes the window the normal way,
// so the table client we started is ended too.
void CloseOnSignals(QWidget* window) {
  // When the pair cannot be made, no handlers are installed and the signals keep their default
  // action.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
    char buf[16];
    // Reads up to 16 bytes at once, so several signals arriving together close the window just
    // once.
    [[maybe_unused]] ssize_t n = read(signalPipe[0], buf, sizeof buf);
    window->close();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // SA_RESTART keeps system calls that a signal interrupts from failing with EINTR.
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// The X11 platform takes "-title"/"--title" for itself and removes it before
// we get to parse, so our title is read from the untouched command line.
std::optional<QString> RawTitle(int argc, char** argv) {
  std::optional<QString> title;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    // The last title given wins; "--title=Lobby2" yields "Lobby2", but "-title=" is not
    // recognised.
    if ((a == "--title" || a == "-title") && i + 1 < argc) {
      title = QString::fromLocal8Bit(argv[++i]);
    } else if (a.startsWith("--title=")) {
      title = a.mid(8);
    }
  }
  return title;
}

// Scans the raw arguments, so key minting is detected before any application or window exists.
bool AsksToMintAKey(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--mint-key" || a.rfind("--mint-key=", 0) == 0) return true;
  }
  return false;
}

// Prints a fresh session key for the account: the one way operators and
// other lobbies' scripts get keys the server takes (docs/keys.md).
int MintKey(const std::string& account, const std::string& secretFile) {
  // Every problem exits with status 2 and its reason on stderr; only the key itself goes to
  // stdout, so a script can capture it.
  if (auto problem = vorlan::lobby::CheckAccount(account)) {
    std::fprintf(stderr, "vorlan-lobby: --mint-key: %s\n", problem->c_str());
    return 2;
  }
  if (secretFile.empty()) {
    std::fprintf(stderr, "vorlan-lobby: --mint-key needs --secret-file FILE\n");
    return 2;
  }
  std::string error;
  std::optional<std::string> secret = vorlan::ReadSecretFile(secretFile, &error);
  if (!secret) {
    std::fprintf(stderr, "vorlan-lobby: %s\n", error.c_str());
    return 2;
  }
  std::printf("%s\n", vorlan::MintSessionKey(*secret, account).c_str());
  return 0;
}

// Checked on the raw arguments, so help can be printed without a display.
bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h" || a == "-?" || a == "--help-all") return true;
  }
  return false;
}

// The command line's options, each named once for the parser and for
// reading its value.
struct CommandLine {
  // Each option carries its default; the title defaults to "Corvane".
  QCommandLineOption title{QStringLiteral("title"), "Lobby window title.", "TEXT", "Corvane"};
  QCommandLineOption caption{QStringLiteral("table-caption"),
                             "Table window caption (used when the title is not Corvane).", "TEXT",
                             "Vorlan"};
  QCommandLineOption account{QStringLiteral("account"), "Account name.", "NAME", "player1"};
  QCommandLineOption host{QStringLiteral("host"), "Game server host.", "HOST", "127.0.0.1"};
  QCommandLineOption port{QStringLiteral("port"), "Game server port (1-32767).", "PORT", "7300"};
  QCommandLineOption room{QStringLiteral("room"), "Room name shown at the table.", "TEXT",
                          QStringLiteral("练习场")};
  QCommandLineOption proxyType{QStringLiteral("proxy-type"), "0 direct, 5 SOCKS5.", "N", "0"};
  QCommandLineOption proxyHost{QStringLiteral("proxy-host"), "SOCKS5 proxy host.", "HOST"};
  QCommandLineOption proxyPort{QStringLiteral("proxy-port"), "SOCKS5 proxy port.", "PORT", "0"};
  QCommandLineOption proxyUser{QStringLiteral("proxy-user"),
                               "SOCKS5 user name (the password is typed in the window).", "NAME"};
  QCommandLineOption secretFile{QStringLiteral("secret-file"), "File holding the server secret.",
                                "FILE"};
  QCommandLineOption nickname{
      QStringLiteral("nickname"),
      "Nickname shown at the table (set through --admin when sitting down).", "TEXT"};
  QCommandLineOption admin{QStringLiteral("admin"),
                           "The game server's admin interface, which stores nicknames: its socket "
                           "path (the server prints it at start) or a loopback HOST:PORT.",
                           "PATH|HOST:PORT"};
  QCommandLineOption store{
      QStringLiteral("store"),
      "Seat on the least-loaded live server of this shared PostgreSQL player store, read from "
      "its servers table at each sit-down: live means a heartbeat within 15 s, load is players "
      "seated as a share of the connections the server takes; on equal loads fewer players, then "
      "fewer tables, then the smaller address wins. Keep the password out of the URI (~/.pgpass).",
      "postgresql://..."};
  QCommandLineOption servers{
      QStringLiteral("servers"),
      "Seat on the first of these servers that accepts a connection within 1.5 s, tried from the "
      "one the account's name hashes to and on round the list (their load is not known). Not "
      "with --store.",
      "HOST:PORT,..."};
  QCommandLineOption sit{QStringLiteral("sit"), "Sit down at once."};
  QCommandLineOption mintKey{
      QStringLiteral("mint-key"),
      "Print a new session key for ACCOUNT under --secret-file and exit "
      "(no window; the key opens one session within the server's key lifetime).",
      "ACCOUNT"};

  void AddTo(QCommandLineParser& parser) const {
    parser.setApplicationDescription(
        QStringLiteral("Lobby stand-in that seats you at a Vorlan table."));
    parser.addHelpOption();
    // Every option is registered here, so --mint-key and --sit are parsed even though the window
    // never reads them.
    parser.addOptions({title, caption, account, host, port, room, proxyType, proxyHost, proxyPort,
                       proxyUser, secretFile, nickname, admin, store, servers, sit, mintKey});
  }

  // The window's settings as given; the title as the platform left it
  // unless the raw command line had one.
  vorlan::lobby::LobbyOptions Read(const QCommandLineParser& parser,
                                   const std::optional<QString>& rawTitle) const {
    vorlan::lobby::LobbyOptions options;
    vorlan::lobby::Seat& seat = options.seat;
    // A title from the raw command line takes precedence over the parser's, which may have lost it
    // to the platform.
    seat.lobbyTitle = rawTitle.value_or(parser.value(title)).toStdString();
    seat.tableCaption = parser.value(caption).toStdString();
    seat.account = parser.value(account).toStdString();
    seat.host = parser.value(host).toStdString();
    // toInt yields 0 for text that is not a number.
    seat.port = parser.value(port).toInt();
    seat.room = parser.value(room).toStdString();
    seat.proxyType = parser.value(proxyType).toInt();
    seat.proxyHost = parser.value(proxyHost).toStdString();
    seat.proxyPort = parser.value(proxyPort).toInt();
    seat.proxyUser = parser.value(proxyUser).toStdString();
    options.secretFile = parser.value(secretFile).toStdString();
    options.nickname = parser.value(nickname).toStdString();
    options.adminAddress = parser.value(admin).toStdString();
    // The table client is expected beside the lobby's own executable.
    options.clientProgram = vorlan::ProgramDir() + "/vorlan";
    return options;
  }

  // --store or --servers, checked; false with the reason printed.
  bool ReadServerChoice(const QCommandLineParser& parser,
                        vorlan::lobby::LobbyOptions* options) const {
    // Both given is an error, status 2 by way of main.
    if (parser.isSet(store) && parser.isSet(servers)) {
      std::fprintf(stderr, "vorlan-lobby: --store and --servers exclude each other\n");
      return false;
    }
    std::string error;
    if (parser.isSet(servers) &&
        !vorlan::lobby::ParseServerList(parser.value(servers).toStdString(), &options->servers,
                                        &error)) {
      std::fprintf(stderr, "vorlan-lobby: --servers: %s\n", error.c_str());
      return false;
    }
    // Set even when --store is absent, leaving it empty, which means no store.
    options->storeUri = parser.value(store).toStdString();
    if (parser.isSet(store) && !vorlan::server::IsPostgresUri(options->storeUri)) {
      // Never echoed: it may hold a password.
      std::fprintf(stderr, "vorlan-lobby: --store takes a postgresql:// URI\n");
      return false;
    }
    return true;
  }
};

// Opens the lobby window and runs it until it closes; the exit status.
int RunLobby(vorlan::lobby::LobbyOptions options, bool sitAtOnce) {
  const vorlan::lobby::Seat& seat = options.seat;
  // An empty title exits with status 2, before any runtime directory or window is made.
  if (seat.lobbyTitle.empty()) {
    std::fprintf(stderr, "vorlan-lobby: the title must not be empty\n");
    return 2;
  }
  std::string error;
  std::optional<std::string> runtime = vorlan::RuntimeDir(&error);
  if (!runtime) {
    std::fprintf(stderr, "vorlan-lobby: %s\n", error.c_str());
    return 1;
  }

  // Copied because `seat` refers into `options`, which is moved into the window on the next line.
  const std::string lobbyTitle = seat.lobbyTitle;
  vorlan::lobby::LobbyWindow window(std::move(options), *runtime);
  // Listen fails when another live lobby already holds this title on the bus; that exits with
  // status 1.
  if (!window.Listen()) {
    std::fprintf(stderr, "vorlan-lobby: another window titled \"%s\" is already open\n",
                 lobbyTitle.c_str());
    return 1;
  }
  CloseOnSignals(&window);
  window.show();
  // A zero-delay timer runs SitDown once the event loop starts, after the window has been shown.
  if (sitAtOnce) QTimer::singleShot(0, &window, [&window] { window.SitDown(); });
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  // Read before QApplication exists, because the platform strips the title from argv.
  const std::optional<QString> rawTitle = RawTitle(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vorlan-lobby"));

  QCommandLineParser parser;
  const CommandLine options;
  options.AddTo(parser);
  if (AsksForHelp(argc, argv)) {
    // Help needs no window: a core application prints it and exits.
    QCoreApplication core(argc, argv);
    // With the help option added, process prints the help and exits the program, so it never
    // returns here.
    parser.process(core);
  }
  // Key minting returns before the display check, so it also works without a display.
  if (AsksToMintAKey(argc, argv)) {
    QCoreApplication core(argc, argv);
    parser.process(core);
    return MintKey(parser.value(options.mintKey).toStdString(),
                   parser.value(options.secretFile).toStdString());
  }
  // Checked before QApplication is constructed, because that needs a display.
  if (!vorlan::DisplayAvailable()) {
    std::fprintf(
        stderr,
        "vorlan-lobby: no display to open the lobby window on (set DISPLAY or WAYLAND_DISPLAY)\n");
    return 1;
  }
  QApplication app(argc, argv);
  parser.process(app);
  vorlan::lobby::LobbyOptions lobbyOptions = options.Read(parser, rawTitle);
  if (!options.ReadServerChoice(parser, &lobbyOptions)) return 2;
  // --sit makes the window sit down as soon as it opens.
  return RunLobby(std::move(lobbyOptions), parser.isSet(options.sit));
}
