// vorlan: the table client. The lobby starts it with one argument of fifteen
// "$"-separated fields.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFont>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/pump_jobs.h"
#include "app/session.h"
#include "app/table.h"
#include "app/table_screen.h"
#include "platform/display.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "platform/qt/module_sound.h"
#include "platform/qt/module_browser.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_socket.h"
#include "platform/qt/qt_windows.h"
#include "platform/qt/renderer.h"
#include "platform/qt/test_control.h"
#include "transport/launch_args.h"
#include "ui/layout.h"
#include "ui/model/widget_names.h"
#include "ui/web_panes.h"

#if __has_include("platform/qt/picture_store.h")
#include "platform/qt/picture_store.h"
#define VORLAN_HAVE_PICTURE_STORE 1
#endif

namespace {

// The screen the layout is chosen for; VORLAN_SCREEN=WxH forces one (the
// reduced layout on a large screen, or a fixed size for screenshots).
vorlan::ScreenSize ScreenFor(const QApplication& app) {
  if (const char* forced = std::getenv("VORLAN_SCREEN")) {
    int w = 0, h = 0;
    if (std::sscanf(forced, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) return {w, h};
  }
  if (QScreen* s = app.primaryScreen()) return {s->size().width(), s->size().height()};
  return {1024, 768};
}

std::string ArgumentOf(int argc, char** argv) {
  // The lobby passes one argument; should a shell have split it, join it back.
  std::string arg;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arg += ' ';
    arg += argv[i];
  }
  return arg;
}

constexpr const char* kUsage =
    "usage: vorlan ARGUMENT\n"
    "\n"
    "The table client. A lobby (vorlan-lobby) starts it with one ARGUMENT of fifteen fields,\n"
    "each ended by \"$\", in this order:\n"
    "  account, key, host, port, room,\n"
    "  proxy-type, proxy-host, proxy-port, proxy-user, proxy-password,\n"
    "  caption-mode, lobby-title, table-caption, prop-switch, prop-argument\n"
    "Without the last \"$\" the table is only watched. A display is needed (DISPLAY or\n"
    "WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen for tests).\n"
    "\n"
    "Environment: VORLAN_SCREEN=WxH forces the layout's screen size.\n";

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// Help, or no display to open the table on: the program ends before Qt
// starts, with this status.
std::optional<int> ExitBeforeStart(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!vorlan::DisplayAvailable()) {
    std::fprintf(stderr, "vorlan: no display to open the table on (set DISPLAY or WAYLAND_DISPLAY)\n");
    return vorlan::kExitBadArgument;
  }
  return std::nullopt;
}

// Nearly every text at the table is Chinese: a Chinese font first spares
// each text the search for a fallback font that has its glyphs.
void UseChineseFontFirst() {
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), font.family()});
  QApplication::setFont(font);
}

// The Qt forms of the platform interfaces, alive for the whole run.
struct QtParts {
  explicit QtParts(const std::string& runtime)
      : windows(runtime, loop),
        components(vorlan::MakeDlopenComponentHost(vorlan::ProgramDir() +
                                                   "/plugin/tools/libvorlan-props.so")),
        lockPath(runtime + "/instance.lock") {}

  vorlan::qt::QtEventLoop loop;
  vorlan::qt::QtSocket socket{loop};
  vorlan::qt::QtWindowMessages windows;
  vorlan::qt::QtDialogs dialogs;
  vorlan::qt::ModuleBrowser browser{vorlan::ProgramDir() + "/libvorlan-web.so"};
  vorlan::qt::ModuleSound sound{vorlan::ProgramDir() + "/libvorlan-sound.so",
                                vorlan::DataDir()};
  vorlan::qt::RecordingSound recordingSound{sound};
  vorlan::InstanceLock lock;
  // The prop plug-in is looked up beside the program only.
  std::unique_ptr<vorlan::ComponentHost> components;
  std::string lockPath;
};

vorlan::Platform PlatformOf(QtParts& q, const QApplication& app, bool testControlOn) {
  return vorlan::Platform{
      .loop = q.loop,
      .socket = q.socket,
      .windows = q.windows,
      .dialogs = q.dialogs,
      .browser = q.browser,
      .claimInstance = [&q] { return q.lock.Acquire(q.lockPath); },
      .screen = ScreenFor(app),
#ifdef VORLAN_HAVE_PICTURE_STORE
      .hasPicture = [](int n) { return vorlan::StoreHasPicture(n); },
#else
      .hasPicture = {},
#endif
      .stateDir = vorlan::StateDir(),
      .sound = testControlOn ? static_cast<vorlan::SoundDevice&>(q.recordingSound) : q.sound,
      .startCaptionDrag = {},  // set once the renderer exists
#ifdef VORLAN_HAVE_PICTURE_STORE
      .picturePixels = [](int number) { return vorlan::PicturePixelsFromStore(number); },
#else
      .picturePixels = {},
#endif
      .components = q.components.get(),
      .wakesPumpAfterEvents = true,  // see WakePumpAfterEvents
  };
}

QPixmap StorePicture(int number, qreal ratio) {
#ifdef VORLAN_HAVE_PICTURE_STORE
  return vorlan::PictureFromStore(number, ratio);
#else
  (void)number;
  (void)ratio;
  return QPixmap();
#endif
}

// The operator's site for the information page (main button 7).
void ReadInfoSite(vorlan::Table& table) {
  const char* site = std::getenv("VORLAN_INFO_SITE");
  if (!site || !*site) return;
  if (vorlan::InfoPageAddress(site)) {
    table.ui.infoSite = site;
  } else {
    std::fprintf(stderr, "vorlan: VORLAN_INFO_SITE is not an http or https site; using %s\n",
                 table.ui.infoSite.c_str());
  }
}

// The renderer's events reach the table, and the platform's calls that need
// a window reach the renderer.
void ConnectRenderer(vorlan::qt::Renderer& renderer, vorlan::Table& table, QtParts& q,
                     vorlan::Platform& platform, QApplication& app) {
  renderer.onTableClosing = [&table] { vorlan::OnTableWindowClosing(table); };
  // The sound starts once the table is on screen; should the window system
  // never show the window, a second later all the same.
  renderer.onTableShown = [&table] { vorlan::OnTableShown(table); };
  QTimer::singleShot(1000, &app, [&table] { vorlan::OnTableShown(table); });
  q.browser.SetHost(
      {.window = [&renderer] { return renderer.viewOf(vorlan::kTableWindow); },
       .tableOrigin = QPoint(vorlan::TableOffsetX(table), vorlan::TableOffsetY(table))});
  platform.startCaptionDrag = [&renderer](const std::string& form) {
    if (QWidget* view = renderer.viewOf(form); view && view->windowHandle()) {
      view->windowHandle()->startSystemMove();
    }
  };
  q.loop.afterEvent = [&renderer] { renderer.Sync(); };
}

// Whatever the event (socket, timer, input, a queued call), the loop goes
// back to waiting afterwards: that is where a resting pump learns that it
// has work again.
void WakePumpAfterEvents(vorlan::Table& table, QApplication& app) {
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app,
                   [&table] { vorlan::PumpAfterEvents(table); });
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = ExitBeforeStart(argc, argv)) return *status;
  const std::string argument = ArgumentOf(argc, argv);
  vorlan::ScrubLaunchSecrets(argc, argv);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  UseChineseFontFirst();

  std::string runtimeError;
  std::optional<std::string> runtime = vorlan::RuntimeDir(&runtimeError);
  if (!runtime) {
    std::fprintf(stderr, "vorlan: cannot start: %s\n", runtimeError.c_str());
    return vorlan::kExitBadArgument;
  }

  QtParts q(*runtime);
  // End-to-end tests drive the table through a control socket; never set otherwise.
  const char* controlPath = std::getenv("VORLAN_TEST_CONTROL");
  const bool testControlOn = controlPath && *controlPath;
  vorlan::Platform platform = PlatformOf(q, app, testControlOn);
  vorlan::Table table(platform);
  vorlan::TableScreen screen(table);
  vorlan::qt::Renderer renderer(screen, StorePicture);
  ReadInfoSite(table);
  ConnectRenderer(renderer, table, q, platform, app);
  WakePumpAfterEvents(table, app);
  std::unique_ptr<vorlan::qt::TestControl> testControl;
  if (testControlOn) {
    testControl = std::make_unique<vorlan::qt::TestControl>(
        renderer, std::string(controlPath), &q.recordingSound);
  }

  // Start-up ends the program before the event loop runs when it fails.
  if (!vorlan::TableStartup(table, argument) || q.loop.quitting()) {
    return q.loop.quitting() ? q.loop.exitCode() : vorlan::kExitBadArgument;
  }
#ifdef VORLAN_HAVE_PICTURE_STORE
  // The table's pictures decode on a second core while the window is set up.
  vorlan::PreloadPictures(table.window.ShownPictures(), app.devicePixelRatio());
#endif
  renderer.Sync(/*force=*/true);
  int status = app.exec();
  return q.loop.quitting() ? q.loop.exitCode() : status;
}
