#include "app/table.h"

#include "app/connection.h"
#include "app/pump_jobs.h"
#include "props/prop_host.h"
#include "ui/main_buttons.h"

namespace vorlan {

Form& Forms::operator[](const std::string& name) {
  auto& slot = forms_[name];
  if (!slot) slot = std::make_unique<Form>(name);
  return *slot;
}

Table::Table(Platform& p) : platform(p), window(forms["Table"]) {
  window.caption = "Vorlan";
  timers.bong = p.loop.CreateTimer(kPumpIntervalMs, [this] { TimerBongTick(*this); });
  timers.keepAlive = p.loop.CreateTimer(kKeepAliveIntervalMs, [this] { KeepAliveTick(*this); });
  timers.shuffle = p.loop.CreateTimer(300, [this] { ShuffleTick(*this); });
  timers.prop = p.loop.CreateTimer(1000, [this] { PropTimerTick(*this); });
  p.socket.onDataArrival = [this] { OnDataArrival(*this); };
  // The peer closed: close our end too; the connection monitor notices.
  p.socket.onPeerClosed = [this] { platform.socket.Close(); };
}

Table::~Table() {
  platform.socket.onDataArrival = nullptr;
  platform.socket.onPeerClosed = nullptr;
}

void EndProgram(Table& t, int code) {
  if (t.ended) return;
  t.ended = true;
  t.platform.loop.Quit(code);
}

}  // namespace vorlan
