// The window front end: an SDL2 window that shows the emulated screen as the VGA did.
//
// Two threads share it. The machine thread runs the program and calls OnFrame and OnKeyRequest;
// they only swap the latest frame and the waiting keys under a lock, so the window never holds
// the machine up. The main thread runs RunEventLoop: SDL events, the rasteriser and the present,
// always showing the newest frame and skipping the rest. Only frames that look different are
// shown, and of them only the scan lines that changed are drawn again: through a GPU renderer
// (with vsync, so no tearing) where there is a GPU, otherwise scaled here into the window's own
// surface, which costs a display without a GPU far less than GL drawn on the CPU.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "machine/frame.h"
#include "machine/front_end.h"
#include "machine/pc_key.h"

union SDL_Event;
struct SDL_KeyboardEvent;

namespace vz {

struct WindowOptions {
  // Where F12 saves its pictures: the directory the program was started in (empty: the current
  // one). Where that cannot be written, they go under $XDG_PICTURES_DIR, else ~/Pictures.
  std::string picture_dir;
};

class WindowFrontEnd : public FrontEnd {
 public:
  // Opens the window (main thread, before any other thread starts: SIGTERM, SIGHUP and SIGINT
  // are blocked for every thread and read by the event loop). Gives nothing and a one-line
  // reason without a display.
  static std::unique_ptr<WindowFrontEnd> Open(const WindowOptions& options, std::string* error);
  static std::unique_ptr<WindowFrontEnd> Open(std::string* error) { return Open({}, error); }
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  // Machine thread.
  void OnFrame(Machine& machine, const Frame& frame) override;
  void OnKeyRequest(Machine& machine) override;
  // Machine thread: a beep shows as a short flash of the screen.
  void OnBell() override;
  // Readable when the window has something for the program at once: Ctrl-Break, the close
  // button, a signal that ends it.
  int WakeDescriptor() const override;
  // Machine thread: the program has ended (by Ctrl-Break typed in the window, if `ctrl_break`)
  // and this is the screen it left. The window keeps showing it (as DOS left a screen behind),
  // its title saying how it ended, until a key or the close button, unless the window was
  // closed already. Null: the program failed or never ran, and the window closes.
  void MachineEnded(const Frame* last_screen, bool ctrl_break = false);

  // Main thread: shows frames and handles input until the program has ended and the window is
  // done with.
  void RunEventLoop();

 private:
  struct Sdl;
  // What the two threads hand each other, under `mutex_`.
  struct Mailbox {
    std::optional<Frame> frame;  // the newest frame not yet shown
    std::deque<PcKey> keys;
    bool ctrl_break = false;
    bool bell = false;
    bool close_requested = false;
    int end_requested = 0;      // a signal's exit code for the program, or 0
    int64_t close_wall_ns = 0;  // when the window was closed (steady clock)
    bool machine_ended = false;
    bool ended_by_ctrl_break = false;
    std::optional<Frame> last_screen;
  };

  explicit WindowFrontEnd(std::unique_ptr<Sdl> sdl);
  // Machine thread.
  void DeliverInput(Machine& machine);
  void WakeEventLoop();
  // Either thread: the machine thread has something to take at once.
  void WakeMachine();
  // Main thread: the steps of the event loop.
  void HandleEvents(int timeout_ms);
  void HandleEvent(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& event);
  void HandleTextInput(const char* utf8);
  void HandleClose();
  void HandleSignals();
  void SaveScreenshot();
  // Shows the newest frame, or the screen an ended program left; false once the window is done.
  bool ShowWhatTheMachineSent();

  std::unique_ptr<Sdl> sdl_;
  std::mutex mutex_;
  Mailbox mailbox_;
};

}  // namespace vz
