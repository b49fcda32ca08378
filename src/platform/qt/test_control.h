// A control socket for end-to-end tests, off unless VORLAN_TEST_CONTROL
// names a socket path. It accepts one line per command:
//   click NAME INDEX left|right [FORM]  a press and release at a point of the
//                                       widget where it is the topmost one
//                                       that takes clicks (FORM: "Table")
//   state                               one line: own seat bit, card counts
//                                       by position, turn flags, the hand
//   key FORM CODE                       a key press (27 Esc, 13 Enter, 112 F1..),
//                                       to the text box with the focus if any
//   lines FORM NAME INDEX               a list's lines, separated by tabs
//   caption FORM NAME INDEX             a widget's caption, line breaks as tabs
//   visible FORM                        1 when the window is shown, else 0
//   type FORM NAME TEXT                 types TEXT (UTF-8, to the line's end)
//                                       into the text box NAME, as keys would
//   window FORM                         "visible left top width height alpha
//                                       shape-rects" of a window (twips)
//   voice                               the last phrase voice asked of the
//                                       sound device: "POSITION FILE", or "-"
// The socket is a plain Unix socket, owner-only.
// Clicks go through QApplication::sendEvent to the window's view, so they
// take the same path as the user's mouse.
#pragma once

#include <string>

#include "platform/qt/renderer.h"
#include "platform/qt/unix_line_server.h"
#include "platform/sound.h"

namespace vorlan::qt {

// Passes every request to the real device and remembers the last voice, so
// that a test can ask which clip played where.
class RecordingSound : public SoundDevice {
 public:
  explicit RecordingSound(SoundDevice& inner) : inner_(inner) {}
  bool Open() override { return inner_.Open(); }
  bool PlayEffect(const std::string& file, bool loop) override { return inner_.PlayEffect(file, loop); }
  void StopEffect() override { inner_.StopEffect(); }
  void SetEffectLevel(int hundredthsDb) override { inner_.SetEffectLevel(hundredthsDb); }
  void PlayVoice(const std::string& file, int position) override {
    lastVoice = std::to_string(position) + " " + file;
    inner_.PlayVoice(file, position);
  }
  std::string lastVoice = "-";

 private:
  SoundDevice& inner_;
};

class TestControl {
 public:
  TestControl(Renderer& renderer, const std::string& path, const RecordingSound* sound = nullptr);

 private:
  std::string Command(const std::string& line);
  std::string Click(const std::string& form, const std::string& name, int index, bool right);
  std::string State();
  std::string Key(const std::string& form, int code);
  std::string Text(const std::string& form, const std::string& name, int index, bool lines);
  std::string Type(const std::string& form, const std::string& name, const std::string& text);
  std::string Window(const std::string& form);
  std::string WidgetState(const std::string& form, const std::string& name, int index);
  std::string Grab(const std::string& form, const std::string& path);

  Renderer& renderer_;
  const RecordingSound* sound_;
  UnixLineServer server_;
};

}  // namespace vorlan::qt
