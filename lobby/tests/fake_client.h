// A stand-in table client for the lobby's tests: a shell script that records
// its argument and pid in its folder, then sleeps until it is ended.
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>
#include <chrono>
#include <cstdint>
#include <functional>

namespace vorlan::lobby::testing {

// The server secret the lobby tests give the lobby (long enough to be taken).
inline constexpr const char* kSecret = "lobby-test-secret-0123456789abcdef";

inline int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// `ignoreTerm` makes a client that shrugs off a polite terminate.
inline bool WriteFakeClient(const QString& path, const QString& recordDir, bool ignoreTerm) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const QByteArray d = recordDir.toUtf8();
  f.write("#!/bin/sh\n");
  if (ignoreTerm) f.write("trap '' TERM\n");
  f.write("printf '%s' \"$1\" > '" + d + "/args.tmp'\n");
  f.write("mv '" + d + "/args.tmp' '" + d + "/args'\n");
  f.write("echo $$ > '" + d + "/pid'\n");
  f.write("exec sleep 60\n");
  f.close();
  return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Polls `done` (running `tick` between polls) until it holds or time runs out.
inline bool WaitFor(
    const std::function<bool()>& done, int ms = 10000, const std::function<void()>& tick = [] {}) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    tick();
    QThread::msleep(20);
  }
  return true;
}

}  // namespace vorlan::lobby::testing
