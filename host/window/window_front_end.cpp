#include "host/window/window_front_end.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "formats/png.h"
#include "formats/printable_text.h"
#include "host/front_end/bell_limiter.h"
#include "host/front_end/signal_watch.h"
#include "host/sdl/sdl_library.h"
#include "host/window/screen_scaler.h"
#include "host/window/window_keys.h"
#include "host/window/x_errors.h"
#include "machine/beam.h"
#include "machine/clock.h"
#include "machine/exit_status.h"
#include "machine/machine.h"
#include "machine/raster.h"

namespace vz {

namespace {

// The screen is shown at 4:3: 720x400 dots stretched to 720x540, then scaled by whole steps.
constexpr int kShownWidth = 720;
constexpr int kShownHeight = 540;
// Blinking text and the cursor change phase every 16 frames.
constexpr int64_t kBlinkPhaseNs = 16 * kFrameNs;
// A closed window asks for Ctrl-Break; a program that has not ended this much later is ended.
constexpr int64_t kCloseGraceNs = 1'000'000'000;
constexpr int kKeysPerDelivery = 16;
// A beep flashes the screen in inverse this long (beeps close together flash once).
constexpr int64_t kBellFlashNs = 100'000'000;
// How long the title says where F12 saved its picture.
constexpr int64_t kNoticeNs = 3'000'000'000;

// Whether the GL behind a renderer draws on the CPU (Mesa's llvmpipe, softpipe, swrast): then
// scaling the picture in the window's own surface, only where it changed, costs far less.
bool DrawsOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SdlLibrary()->SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto get_string =
      reinterpret_cast<GetString>(SdlLibrary()->SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get_string ? get_string(kGlRenderer) : nullptr;
  if (name == nullptr) return true;
  const std::string renderer_name = reinterpret_cast<const char*>(name);
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (renderer_name.find(software) != std::string::npos) return true;
  }
  return false;
}

// The 32-bit layout of a surface's pixels, if it has one the scaler can write.
std::optional<PixelLayout> LayoutOf(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  if (f->BytesPerPixel != 4 || f->Rloss != 0 || f->Gloss != 0 || f->Bloss != 0) return std::nullopt;
  return PixelLayout{f->Rshift, f->Gshift, f->Bshift};
}

// "Vortzine   Num [ ]  Caps [*]  Scroll [ ]": the keyboard lights, in plain ASCII so that
// every window manager shows them.
std::string TitleFor(uint8_t keyboard_flags) {
  auto light = [keyboard_flags](uint8_t bit, const char* name) {
    return std::string("  ") + name + ((keyboard_flags & bit) ? " [*]" : " [ ]");
  };
  return "Vortzine " + light(0x20, "Num") + light(0x40, "Caps") + light(0x10, "Scroll");
}

bool IsModifierOrLock(SDL_Scancode code) {
  return (code >= SDL_SCANCODE_LCTRL && code <= SDL_SCANCODE_RGUI) ||
         code == SDL_SCANCODE_CAPSLOCK || code == SDL_SCANCODE_NUMLOCKCLEAR ||
         code == SDL_SCANCODE_SCROLLLOCK || code == SDL_SCANCODE_MODE;
}

// Writes the image as vortzine-NNNN.png in `dir` (empty: the current directory) under the
// first free number. Gives the file's name, or nothing with `error` set.
std::optional<std::string> SavePictureIn(const std::string& dir, const RgbImage& image,
                                         std::string* error) {
  for (int n = 1; n < 100000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "vortzine-%04d.png", n);
    const std::string path = dir.empty() ? std::string(name) : dir + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    std::FILE* file = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!file) {
      *error = "cannot write " + path + ": " + std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return std::nullopt;
    }
    std::string why;
    const bool ok = WritePngTo(file, image, &why);
    if (std::fclose(file) != 0 || !ok) {
      *error = "cannot write " + path + (why.empty() ? "" : ": " + why);
      ::unlink(path.c_str());
      return std::nullopt;
    }
    return path;
  }
  *error = "no free picture name in " + (dir.empty() ? std::string(".") : dir);
  return std::nullopt;
}

// Where pictures go when the directory the program was started in cannot take them (a desktop
// entry starts it in a directory of the system's): $XDG_PICTURES_DIR, else ~/Pictures, made if
// need be.
std::string PicturesDirectory() {
  std::string dir;
  if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) {
    dir = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    dir = std::string(home) + "/Pictures";
  }
  std::error_code ignored;
  if (!dir.empty()) std::filesystem::create_directories(dir, ignored);
  return dir;
}

}  // namespace

struct WindowFrontEnd::Sdl {
  SDL_Window* window = nullptr;
  // With a GPU the renderer scales the picture; without one (no renderer) the scaler draws it
  // into the window's own surface.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screen = nullptr;     // the 720x400 frame
  SDL_Texture* prescaled = nullptr;  // the frame blown up by whole steps, for a sharp stretch
  int prescaled_w = 0;
  int prescaled_h = 0;
  ScreenScaler scaler;
  int surface_w = -1;  // the window surface's size when the scaler was last set up
  int surface_h = -1;
  std::vector<SDL_Rect> update_rects;
  uint32_t wake_event = 0;
  std::atomic<bool> wake_pending{false};

  // Main thread only.
  Frame shown;  // the frame on screen
  IncrementalRaster raster;
  std::string title;
  bool fullscreen = false;
  bool ended = false;  // the program has ended; its last screen stays up
  int64_t ended_wall_ns = 0;
  bool ended_blink_on = true;
  bool repaint = false;  // the window was uncovered or resized: present the frame again
  bool done = false;
  int64_t flash_until_ns = 0;  // the screen shows in inverse until then (a beep)
  BellLimiter bell_limiter;
  bool shown_inverted = false;
  std::vector<uint8_t> flashed;  // the inverse picture (through the renderer)
  std::string base_title;        // the lights, or the ended program's line
  std::string notice;            // where F12 saved, shown in the title for a moment
  int64_t notice_until_ns = 0;

  // Set up before SDL starts, on the main thread; put back last (a member's end follows ~Sdl).
  std::optional<SignalWatch> signals;  // SIGINT, SIGTERM and SIGHUP, blocked for every thread
  int wake_fd = -1;                    // an eventfd: something for the machine thread at once
  std::string picture_dir;

  ~Sdl() {
    if (prescaled) SdlLibrary()->SDL_DestroyTexture(prescaled);
    if (screen) SdlLibrary()->SDL_DestroyTexture(screen);
    if (renderer) SdlLibrary()->SDL_DestroyRenderer(renderer);
    if (window) SdlLibrary()->SDL_DestroyWindow(window);
    SdlLibrary()->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last one out lets SDL close what it holds besides (its D-Bus connection, say).
    if (SdlLibrary()->SDL_WasInit(0) == 0) SdlLibrary()->SDL_Quit();
    if (wake_fd >= 0) ::close(wake_fd);
  }

  // Blocks the signals that end the program (every thread made later inherits that) and opens
  // the descriptors they and the machine thread's wake-ups are read from.
  bool WatchSignals(std::string* error) {
    try {
      signals.emplace({SIGINT, SIGTERM, SIGHUP});
    } catch (const std::system_error& e) {
      if (error) *error = "cannot watch for signals: " + e.code().message();
      return false;
    }
    wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd >= 0) return true;
    if (error) *error = std::string("cannot watch for signals: ") + std::strerror(errno);
    return false;
  }

  void SetTitle(const std::string& text) {
    base_title = text;
    ShowTitle();
  }
  // The notice while it lasts, then the title proper.
  void ShowTitle() {
    const std::string& text = MonotonicNs() < notice_until_ns ? notice : base_title;
    if (text == title) return;
    title = text;
    SdlLibrary()->SDL_SetWindowTitle(window, title.c_str());
  }
  void Notice(const std::string& text) {
    notice = "Vortzine (" + text + ")";
    notice_until_ns = MonotonicNs() + kNoticeNs;
    ShowTitle();
  }

  void ToggleFullscreen() {
    fullscreen = !fullscreen;
    SdlLibrary()->SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SdlLibrary()->SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
  }

  // Brings the prescaled texture to a whole multiple of 720x400 at least as big as `target`.
  bool PreparePrescaled(const SDL_Rect& target) {
    const int w = kScreenWidth * std::max(1, (target.w + kScreenWidth - 1) / kScreenWidth);
    const int h = kScreenHeight * std::max(1, (target.h + kScreenHeight - 1) / kScreenHeight);
    if (prescaled && w == prescaled_w && h == prescaled_h) return true;
    if (prescaled) SdlLibrary()->SDL_DestroyTexture(prescaled);
    prescaled = SdlLibrary()->SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                SDL_TEXTUREACCESS_TARGET, w, h);
    if (!prescaled) return false;
    SdlLibrary()->SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
    prescaled_w = w;
    prescaled_h = h;
    return true;
  }

  bool Flashing() const { return flash_until_ns != 0 && MonotonicNs() < flash_until_ns; }

  // Brings the window up to the raster's image: `changed` lines of it are new; `whole` when the
  // window needs all of it again (exposed, resized, the flash begun or over).
  void Present(const std::bitset<kScreenHeight>& changed, bool whole) {
    if (renderer) {
      PresentThroughRenderer(changed, whole);
    } else {
      PresentInSurface(changed, whole);
    }
  }

  void PresentThroughRenderer(const std::bitset<kScreenHeight>& changed, bool whole) {
    const RgbImage& image = raster.image();
    const bool invert = Flashing();
    if (invert != shown_inverted) whole = true;
    shown_inverted = invert;
    if (!whole && changed.none()) return;
    // Only the band of lines that changed goes up to the GPU.
    int first = 0, last = kScreenHeight - 1;
    if (!whole) {
      while (!changed.test(static_cast<std::size_t>(first))) ++first;
      while (!changed.test(static_cast<std::size_t>(last))) --last;
    }
    const std::size_t from = static_cast<std::size_t>(first) * kScreenWidth * 3;
    const std::size_t bytes = static_cast<std::size_t>(last - first + 1) * kScreenWidth * 3;
    const uint8_t* pixels = image.pixels.data() + from;
    if (invert) {
      flashed.resize(bytes);
      for (std::size_t i = 0; i < bytes; ++i) flashed[i] = 0xFF ^ pixels[i];
      pixels = flashed.data();
    }
    const SDL_Rect band{0, first, kScreenWidth, last - first + 1};
    SdlLibrary()->SDL_UpdateTexture(screen, &band, pixels, kScreenWidth * 3);
    int output_w = 0, output_h = 0;
    SdlLibrary()->SDL_GetRendererOutputSize(renderer, &output_w, &output_h);
    const ShownRect shown_rect = FitShownScreen(output_w, output_h);
    const SDL_Rect target{shown_rect.x, shown_rect.y, shown_rect.w, shown_rect.h};
    SdlLibrary()->SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SdlLibrary()->SDL_RenderClear(renderer);
    // The stretch from 400 to 540 lines is not a whole step: blow the frame up with sharp
    // edges first, then smooth only the last, fractional part.
    if (SdlLibrary()->SDL_RenderTargetSupported(renderer) && PreparePrescaled(target) &&
        SdlLibrary()->SDL_SetRenderTarget(renderer, prescaled) == 0) {
      SdlLibrary()->SDL_RenderCopy(renderer, screen, nullptr, nullptr);
      SdlLibrary()->SDL_SetRenderTarget(renderer, nullptr);
      SdlLibrary()->SDL_RenderCopy(renderer, prescaled, nullptr, &target);
    } else {
      SdlLibrary()->SDL_RenderCopy(renderer, screen, nullptr, &target);
    }
    SdlLibrary()->SDL_RenderPresent(renderer);
  }

  void PresentInSurface(const std::bitset<kScreenHeight>& changed, bool whole) {
    SDL_Surface* surface = SdlLibrary()->SDL_GetWindowSurface(window);
    if (!surface) return;
    const std::optional<PixelLayout> layout = LayoutOf(surface);
    if (!layout) return;
    if (surface->w != surface_w || surface->h != surface_h) {
      surface_w = surface->w;
      surface_h = surface->h;
      scaler.Resize(surface_w, surface_h, *layout);
      whole = true;
    }
    const bool invert = Flashing();
    if (!whole && changed.none() && invert == shown_inverted) return;
    shown_inverted = invert;
    if (SDL_MUSTLOCK(surface) && SdlLibrary()->SDL_LockSurface(surface) != 0) return;
    if (whole)
      std::memset(surface->pixels, 0, static_cast<std::size_t>(surface->pitch) * surface->h);
    const std::vector<RowSpan>& spans =
        scaler.Scale(raster.image(), changed, whole, invert, static_cast<uint8_t*>(surface->pixels),
                     surface->pitch);
    if (SDL_MUSTLOCK(surface)) SdlLibrary()->SDL_UnlockSurface(surface);
    if (whole) {
      SdlLibrary()->SDL_UpdateWindowSurface(window);
      return;
    }
    update_rects.clear();
    const ShownRect& t = scaler.target();
    for (const RowSpan& span : spans)
      update_rects.push_back(SDL_Rect{t.x, span.first, t.w, span.count});
    if (!update_rects.empty()) {
      SdlLibrary()->SDL_UpdateWindowSurfaceRects(window, update_rects.data(),
                                                 static_cast<int>(update_rects.size()));
    }
  }

  void Show(const Frame& frame) { Present(raster.Draw(frame), false); }
  // Presents the whole frame again (uncovered, resized, a flash begun or over).
  void Repaint() {
    Present(std::bitset<kScreenHeight>{}, true);
    repaint = false;
  }

  // How long to wait for events: until a beep's flash is over, the next blink phase of an
  // ended program's screen, or the end of a notice in the title.
  int WaitMs() const {
    const int64_t now = MonotonicNs();
    int64_t wait_ns = 250'000'000;
    if (flash_until_ns != 0) {
      wait_ns = std::max<int64_t>(0, flash_until_ns - now);
    } else if (ended) {
      wait_ns = kBlinkPhaseNs - (now - ended_wall_ns) % kBlinkPhaseNs;
    }
    // A notice in the title goes when its time is up.
    if (now < notice_until_ns) wait_ns = std::min(wait_ns, notice_until_ns - now);
    return static_cast<int>(wait_ns / 1'000'000) + 1;
  }

  // A new frame from the running program; shown only if it looks different.
  void ShowFresh(Frame frame) {
    const bool changed = !LooksAlike(frame, shown);
    shown = std::move(frame);
    SetTitle(TitleFor(shown.keyboard_flags));
    if (changed) Show(shown);
  }

  // The program has ended: its last screen stays up until a key.
  void KeepLastScreen(Frame last_screen, bool ctrl_break) {
    ended = true;
    ended_wall_ns = MonotonicNs();
    ended_blink_on = last_screen.blink_on;
    shown = std::move(last_screen);
    SetTitle(ctrl_break ? "Vortzine (ended with Ctrl-Break: any key closes the window)"
                        : "Vortzine (ended: any key closes the window)");
    Show(shown);
  }

  // A beep starts a flash (one for beeps close together); a flash over shows the picture again.
  void FollowBell(bool bell) {
    const int64_t now = MonotonicNs();
    if (bell && bell_limiter.Ring(now)) {
      flash_until_ns = now + kBellFlashNs;
      repaint = true;
    } else if (flash_until_ns != 0 && now >= flash_until_ns) {
      flash_until_ns = 0;
      repaint = true;
    }
  }

  // The program is gone; the screen it left keeps blinking as the adapter would.
  void BlinkLastScreen() {
    const bool phase_flipped = ((MonotonicNs() - ended_wall_ns) / kBlinkPhaseNs) % 2 != 0;
    const bool blink_on = ended_blink_on != phase_flipped;
    if (blink_on == shown.blink_on) return;
    shown.blink_on = blink_on;
    Show(shown);
  }
};

std::unique_ptr<WindowFrontEnd> WindowFrontEnd::Open(const WindowOptions& options,
                                                     std::string* error) {
  if (!SdlLibrary()) {
    if (error) *error = "no display to open a window on (SDL2 cannot be loaded)";
    return nullptr;
  }
  auto fail = [error](const std::string& what) -> std::unique_ptr<WindowFrontEnd> {
    if (error) *error = what + " (" + SdlLibrary()->SDL_GetError() + ")";
    return nullptr;
  };
  auto sdl = std::make_unique<Sdl>();
  sdl->picture_dir = options.picture_dir;
  // Before SDL starts any thread of its own; the signals are the event loop's, not SDL's.
  if (!sdl->WatchSignals(error)) return nullptr;
  SdlLibrary()->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Only drivers that show something: without a display SDL would otherwise fall back to
  // drawing into memory. Wayland is left out unless its socket is named, as libwayland's own
  // complaint would make the one-line message two.
  if (!SdlLibrary()->SDL_getenv("SDL_VIDEODRIVER")) {
    SdlLibrary()->SDL_SetHint(SDL_HINT_VIDEODRIVER, SdlLibrary()->SDL_getenv("WAYLAND_DISPLAY")
                                                        ? "x11,wayland,KMSDRM"
                                                        : "x11,KMSDRM");
  }
  if (SdlLibrary()->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail("no display to open a window on");
  ForgiveLateWakeUps();
  int scale = 1;
  SDL_Rect usable{};
  if (SdlLibrary()->SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= 2 * kShownWidth &&
      usable.h >= 2 * kShownHeight + 64) {
    scale = 2;
  }
  sdl->window = SdlLibrary()->SDL_CreateWindow(
      "Vortzine", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kShownWidth * scale,
      kShownHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!sdl->window) return fail("cannot open a window");
  SdlLibrary()->SDL_SetWindowMinimumSize(sdl->window, kShownWidth / 2, kShownHeight / 2);
  // A GPU scales the picture best. Without one (GL drawn on the CPU, as on a virtual machine's
  // desktop or over remote X) the window's own surface is drawn here, only where it changed;
  // that surface is then the X server's image, not a GL texture of SDL's making.
  SdlLibrary()->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  sdl->renderer = SdlLibrary()->SDL_CreateRenderer(
      sdl->window, -1,
      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (sdl->renderer && DrawsOnTheCpu(sdl->renderer)) {
    SdlLibrary()->SDL_DestroyRenderer(sdl->renderer);
    sdl->renderer = nullptr;
  }
  if (sdl->renderer) {
    sdl->screen =
        SdlLibrary()->SDL_CreateTexture(sdl->renderer, SDL_PIXELFORMAT_RGB24,
                                        SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    if (!sdl->screen) return fail("cannot make the screen texture");
    SdlLibrary()->SDL_SetTextureScaleMode(sdl->screen, SDL_ScaleModeNearest);
  } else {
    SDL_Surface* surface = SdlLibrary()->SDL_GetWindowSurface(sdl->window);
    if (!surface) return fail("cannot draw in the window");
    if (!LayoutOf(surface)) {
      SdlLibrary()->SDL_SetError("its pixels are not 32-bit");
      return fail("cannot draw in the window");
    }
  }
  sdl->wake_event = SdlLibrary()->SDL_RegisterEvents(1);
  if (sdl->wake_event == static_cast<uint32_t>(-1)) return fail("no SDL user event left");
  sdl->shown.dac_at_start = DefaultVgaDac();
  sdl->shown.cursor_visible = false;
  sdl->SetTitle(TitleFor(0));
  sdl->Show(sdl->shown);
  SdlLibrary()->SDL_StartTextInput();
  return std::unique_ptr<WindowFrontEnd>(new WindowFrontEnd(std::move(sdl)));
}

WindowFrontEnd::WindowFrontEnd(std::unique_ptr<Sdl> sdl) : sdl_(std::move(sdl)) {}

WindowFrontEnd::~WindowFrontEnd() = default;

// ---------------------------------------------------------------- the machine thread

void WindowFrontEnd::OnFrame(Machine& machine, const Frame& frame) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (mailbox_.frame) {
      *mailbox_.frame = frame;  // the one not shown yet is skipped
    } else {
      mailbox_.frame.emplace(frame);
    }
  }
  DeliverInput(machine);
  WakeEventLoop();
}

void WindowFrontEnd::OnKeyRequest(Machine& machine) {
  DeliverInput(machine);
}

void WindowFrontEnd::OnBell() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mailbox_.bell = true;
  }
  WakeEventLoop();
}

int WindowFrontEnd::WakeDescriptor() const {
  return sdl_->wake_fd;
}

void WindowFrontEnd::DeliverInput(Machine& machine) {
  uint64_t wake_ups = 0;
  [[maybe_unused]] const ssize_t n = ::read(sdl_->wake_fd, &wake_ups, sizeof wake_ups);
  std::array<PcKey, kKeysPerDelivery> keys{};
  std::size_t count = 0;
  bool ctrl_break = false, overdue = false;
  int end_requested = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (count < keys.size() && !mailbox_.keys.empty()) {
      keys[count++] = mailbox_.keys.front();
      mailbox_.keys.pop_front();
    }
    ctrl_break = std::exchange(mailbox_.ctrl_break, false);
    overdue = mailbox_.close_requested && MonotonicNs() - mailbox_.close_wall_ns > kCloseGraceNs;
    end_requested = mailbox_.end_requested;
  }
  for (std::size_t i = 0; i < count; ++i) machine.PushKey(keys[i]);
  if (ctrl_break) machine.PushCtrlBreak();
  // Ended as Ctrl-Break ends it, had the program taken the one it was given.
  if (overdue) machine.RequestEnd(kExitCtrlBreak);
  if (end_requested != 0) machine.RequestEnd(end_requested);
}

void WindowFrontEnd::MachineEnded(const Frame* last_screen, bool ctrl_break) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mailbox_.machine_ended = true;
    mailbox_.ended_by_ctrl_break = ctrl_break;
    if (last_screen) mailbox_.last_screen = *last_screen;
  }
  WakeEventLoop();
}

void WindowFrontEnd::WakeMachine() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(sdl_->wake_fd, &one, sizeof one);
}

void WindowFrontEnd::WakeEventLoop() {
  if (sdl_->wake_pending.exchange(true)) return;
  SDL_Event event{};
  event.type = sdl_->wake_event;
  SdlLibrary()->SDL_PushEvent(&event);
}

// ---------------------------------------------------------------- the main thread

void WindowFrontEnd::RunEventLoop() {
  Sdl& sdl = *sdl_;
  while (!sdl.done) {
    HandleEvents(sdl.WaitMs());
    HandleSignals();
    if (!ShowWhatTheMachineSent()) return;
    if (sdl.repaint) sdl.Repaint();
    sdl.ShowTitle();
  }
}

void WindowFrontEnd::HandleEvents(int timeout_ms) {
  SDL_Event event;
  if (!SdlLibrary()->SDL_WaitEventTimeout(&event, timeout_ms)) return;
  HandleEvent(event);
  while (SdlLibrary()->SDL_PollEvent(&event)) HandleEvent(event);
}

void WindowFrontEnd::HandleEvent(const SDL_Event& event) {
  Sdl& sdl = *sdl_;
  if (event.type == sdl.wake_event) {
    sdl.wake_pending = false;
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      HandleClose();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        HandleClose();
      } else {
        sdl.repaint = true;
      }
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      HandleTextInput(event.text.text);
      break;
    default:
      break;
  }
}

void WindowFrontEnd::HandleKeyDown(const SDL_KeyboardEvent& event) {
  Sdl& sdl = *sdl_;
  const WindowKey key = TranslateKeyDown(event.keysym.sym, event.keysym.mod);
  if (key.kind == WindowKey::Kind::kScreenshot) {
    if (!event.repeat) SaveScreenshot();
  } else if (key.kind == WindowKey::Kind::kToggleFullscreen) {
    if (!event.repeat) sdl.ToggleFullscreen();
  } else if (sdl.ended) {
    if (!IsModifierOrLock(event.keysym.scancode)) sdl.done = true;
  } else if (key.kind == WindowKey::Kind::kPcKey) {
    std::lock_guard<std::mutex> lock(mutex_);
    mailbox_.keys.push_back(key.key);
  } else if (key.kind == WindowKey::Kind::kCtrlBreak) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      mailbox_.ctrl_break = true;
    }
    WakeMachine();
  }
}

void WindowFrontEnd::SaveScreenshot() {
  Sdl& sdl = *sdl_;
  std::string error;
  std::optional<std::string> saved = SavePictureIn(sdl.picture_dir, sdl.raster.image(), &error);
  if (!saved) {
    const std::string elsewhere = PicturesDirectory();
    std::string second_error;
    if (!elsewhere.empty()) saved = SavePictureIn(elsewhere, sdl.raster.image(), &second_error);
    if (!saved && !second_error.empty()) error += "; " + second_error;
  }
  const std::string said = saved ? "saved " + *saved : error;
  std::fprintf(stderr, "vortzine: %s\n", PrintableText(said).c_str());
  sdl.Notice(saved ? said : "cannot save the picture");
}

void WindowFrontEnd::HandleTextInput(const char* utf8) {
  if (sdl_->ended) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (uint8_t byte : TextAsCp437(utf8)) mailbox_.keys.push_back(CharKey(byte));
}

void WindowFrontEnd::HandleClose() {
  // The close button (or the session asking the program to quit): Ctrl-Break for a program
  // that still runs, the end for a window that only shows what an ended one left.
  Sdl& sdl = *sdl_;
  if (sdl.ended) {
    sdl.done = true;
    return;
  }
  SdlLibrary()->SDL_HideWindow(sdl.window);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!mailbox_.close_requested) {
      mailbox_.close_requested = true;
      mailbox_.close_wall_ns = MonotonicNs();
      mailbox_.ctrl_break = true;
    }
  }
  WakeMachine();
}

void WindowFrontEnd::HandleSignals() {
  // As in the terminal: SIGINT is Ctrl-Break, SIGTERM and SIGHUP end the program with their
  // codes (its files finished on the way); the window goes with the program.
  Sdl& sdl = *sdl_;
  while (const int signal = sdl.signals->Next()) {
    if (sdl.ended) {
      sdl.done = true;
      continue;
    }
    const std::optional<ExitStatus> status = EndingStatus(signal);
    if (!status) {
      HandleClose();  // Ctrl-C where the window was started from: as the close button
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (mailbox_.end_requested == 0) mailbox_.end_requested = *status;
    }
    WakeMachine();
  }
}

bool WindowFrontEnd::ShowWhatTheMachineSent() {
  Sdl& sdl = *sdl_;
  std::optional<Frame> fresh;
  bool close_requested = false;
  bool machine_ended = false;
  bool ctrl_break = false;
  bool bell = false;
  std::optional<Frame> last_screen;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fresh.swap(mailbox_.frame);
    bell = std::exchange(mailbox_.bell, false);
    close_requested = mailbox_.close_requested || mailbox_.end_requested != 0;
    machine_ended = mailbox_.machine_ended;
    ctrl_break = mailbox_.ended_by_ctrl_break;
    if (machine_ended && !sdl.ended) last_screen.swap(mailbox_.last_screen);
  }
  if (machine_ended && !sdl.ended) {
    // Closed while the program ran, or nothing left to show: the window is done.
    if (close_requested || !last_screen) return false;
    sdl.KeepLastScreen(std::move(*last_screen), ctrl_break);
    return true;
  }
  if (sdl.ended) {
    sdl.BlinkLastScreen();
  } else if (fresh) {
    sdl.ShowFresh(std::move(*fresh));
  }
  sdl.FollowBell(bell);
  return true;
}

}  // namespace vz
