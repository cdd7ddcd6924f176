// The window on a virtual X server: keys typed through the X server reach the emulated PC, and
// the window's F12 picture is the rasteriser's picture of the same screen. Skipped without Xvfb
// or xdotool.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "formats/screen_dump.h"
#include "host/window/screen_scaler.h"
#include "host/window/window_front_end.h"
#include "machine/beam.h"
#include "machine/machine.h"
#include "machine/program_end.h"
#include "machine/raster.h"
#include "testing/child_process.h"
#include "testing/png_file.h"
#include "testing/test_files.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

// The leak checker of the sanitizer build: Mesa's software GL driver and libdbus keep a few
// allocations until the process ends. Mesa's driver is unloaded before the check runs, so the
// suite keeps it loaded (see SetUpTestSuite) for these names to match.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libGLX_mesa.so\nleak:libEGL_mesa.so\nleak:libdbus-1.so\n";
}

namespace vz {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

bool OnPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

using testing::Child;

// The program's process shows the same driver allocations at exit, with the driver gone; its
// leaks are checked in this process instead.
testing::ChildSetup InWindowDirectory(const fs::path& directory, const fs::path& stderr_path,
                                      std::map<std::string, std::string> environment = {}) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  environment["ASAN_OPTIONS"] = (asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
  testing::ChildSetup setup;
  setup.directory = directory;
  setup.environment = std::move(environment);
  setup.stderr_path = stderr_path;
  return setup;
}

Child StartChild(const std::vector<std::string>& argv, const fs::path& directory,
                 const std::map<std::string, std::string>& environment,
                 const fs::path& stderr_path) {
  return Child::Start(argv, InWindowDirectory(directory, stderr_path, environment));
}

using testing::ReadFile;

std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out.substr(0, out.find('\n'));
}

bool WaitFor(const std::function<bool()>& condition, milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

using testing::ReadPng;

// What the X server shows in the window: its pixels as 0xRRGGBB, row by row; empty when there
// is no picture of it.
std::vector<uint32_t> WindowPixels(Display* x, ::Window w, int width, int height) {
  std::vector<uint32_t> pixels;
  XImage* image = XGetImage(x, w, 0, 0, width, height, AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int px = 0; px < width; ++px) {
      pixels.push_back(static_cast<uint32_t>(XGetPixel(image, px, y)) & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  return pixels;
}

// One Xvfb for the whole suite, on a display it picks itself.
class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!OnPath("Xvfb") || !OnPath("xdotool")) return;
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                               "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so"}) {
      if (fs::exists(driver)) dlopen(driver, RTLD_NOW | RTLD_NODELETE);
    }
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    server_pid_ = fork();
    if (server_pid_ == 0) {
      close(pipe_fds[0]);
      const int null_fd = open("/dev/null", O_WRONLY);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      const std::string fd = std::to_string(pipe_fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_fds[1]);
    std::string number;
    char c = 0;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }

  static void TearDownTestSuite() {
    if (server_pid_ > 0) {
      kill(server_pid_, SIGTERM);
      waitpid(server_pid_, nullptr, 0);
      server_pid_ = -1;
    }
  }

  void SetUp() override {
    if (display_.empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    directory_ = fs::path(::testing::TempDir()) /
                 ("window_test_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }

  void TearDown() override {
    if (!directory_.empty()) fs::remove_all(directory_);
  }

  // Runs xdotool with these arguments on the test's display; true when it succeeded.
  static bool Xdotool(const std::string& arguments) {
    const std::string command =
        "DISPLAY=" + display_ + " timeout 20 xdotool " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  // Waits for a window whose title holds `name` and gives it the keyboard.
  static bool FocusWindow(const std::string& name) {
    return Xdotool("search --sync --onlyvisible --name '" + name + "' windowfocus --sync %1");
  }

  // Waits until the window whose title holds `name`, in another process, shows anything but
  // black; false when it did not within the time.
  static bool ShowsAPicture(const std::string& name) {
    const std::string id = CommandOutput("DISPLAY=" + display_ +
                                         " xdotool search --onlyvisible --name '" + name + "'");
    Display* x = XOpenDisplay(display_.c_str());
    if (!x || id.empty()) {
      if (x) XCloseDisplay(x);
      return false;
    }
    // A window that goes meanwhile is an answer (no), not the end of the test process.
    const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const ::Window w = static_cast<::Window>(std::stoul(id));
    const bool shows = WaitFor(
        [&] {
          XWindowAttributes a{};
          if (!XGetWindowAttributes(x, w, &a)) return false;
          const std::vector<uint32_t> pixels = WindowPixels(x, w, a.width, a.height);
          return std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; });
        },
        milliseconds(20000));
    XSync(x, False);
    XSetErrorHandler(before);
    XCloseDisplay(x);
    return shows;
  }

  fs::path directory_;
  static inline pid_t server_pid_ = -1;
  static inline std::string display_;
};

// Lights Caps Lock, then writes the codes of every key it reads until Ctrl-Break ends it.
void EchoKeys(Machine& pc) {
  pc.SetKeyboardFlags(0x40);  // Caps Lock's light
  pc.HideCursor();
  pc.ConsoleWrite("keys:");
  for (;;) {
    const uint8_t c = pc.GetKey();
    char code[16];
    if (c == 0) {
      std::snprintf(code, sizeof code, " 0/%d", pc.GetKey());
    } else {
      std::snprintf(code, sizeof code, " %d", c);
    }
    pc.ConsoleWrite(code);
  }
}

TEST_F(WindowTest, KeysReachTheMachineAndF12SavesTheScreen) {
  std::string error;
  auto window = WindowFrontEnd::Open(&error);
  ASSERT_TRUE(window) << error;
  const fs::path old_directory = fs::current_path();
  fs::current_path(directory_);

  Frame last_screen;
  int exit_code = -1;
  std::thread machine_thread([&] {
    Machine pc(*window, MachineOptions{ClockKind::kReal, true});
    try {
      EchoKeys(pc);
    } catch (const ProgramEnd& end) {
      exit_code = end.exit_code;
    }
    // As the program's thread hands it over: the screen from before the caret and C.
    last_screen = pc.LastScreen();
    window->MachineEnded(&last_screen, pc.EndedByCtrlBreak());
  });
  bool typed = false, shots = false, closed = false;
  std::thread typist([&] {
    // The title shows the lights: the window is up once it shows Caps Lock's.
    typed = FocusWindow("Caps \\[\\*\\]") &&
            Xdotool(
                "key --delay 30 H i Up Return Escape F1 F10 End Next KP_Home BackSpace "
                "ctrl+a ctrl+c");
    // The program has ended; the window keeps its screen until a key, and says how it ended.
    shots = FocusWindow("ended with Ctrl-Break") && Xdotool("key F12") &&
            WaitFor([] { return fs::exists("vortzine-0001.png"); }, milliseconds(20000)) &&
            Xdotool("key F12") &&
            WaitFor([] { return fs::exists("vortzine-0002.png"); }, milliseconds(20000));
    closed = Xdotool("key q");
    // Should a step have failed, the window still goes: as if its close button were pressed.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  window->RunEventLoop();
  typist.join();
  machine_thread.join();
  window.reset();

  EXPECT_TRUE(typed);
  EXPECT_TRUE(shots);
  EXPECT_TRUE(closed);
  EXPECT_EQ(exit_code, 255);
  std::string first_row = FrameAsText(last_screen);
  first_row = first_row.substr(0, first_row.find('\n'));
  first_row = first_row.substr(0, first_row.find_last_not_of(' ') + 1);
  EXPECT_EQ(first_row, "keys: 72 105 0/72 13 27 0/59 0/68 0/79 0/81 0/71 8 1");
  const auto shot = ReadPng("vortzine-0001.png");
  const auto second = ReadPng("vortzine-0002.png");
  fs::current_path(old_directory);
  ASSERT_TRUE(shot && second);
  const RgbImage expected = RasteriseFrame(last_screen);
  EXPECT_EQ(shot->width, 720);
  EXPECT_EQ(shot->height, 400);
  EXPECT_TRUE(shot->pixels == expected.pixels) << "the F12 picture is not the screen";
  EXPECT_TRUE(second->pixels == expected.pixels);
}

TEST_F(WindowTest, AProgramThatLeftNoScreenClosesTheWindowAtOnce) {
  std::string error;
  auto window = WindowFrontEnd::Open(&error);
  ASSERT_TRUE(window) << error;
  // The program failed (or never ran): there is nothing to keep showing, and no key to wait for.
  std::atomic<bool> closed{false};
  std::thread machine_thread([&] {
    window->MachineEnded(nullptr);
    // Should the window wait after all, it still goes: as if its close button were pressed.
    WaitFor([&] { return closed.load(); }, milliseconds(20000));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  const auto start = std::chrono::steady_clock::now();
  window->RunEventLoop();
  const auto took = std::chrono::steady_clock::now() - start;
  closed = true;
  machine_thread.join();
  EXPECT_LT(took, milliseconds(20000));
}

// The errors that reach the handler the test had before the window opened.
std::vector<int>& ErrorsPassedOn() {
  static std::vector<int> requests;
  return requests;
}
int KeepError(Display*, XErrorEvent* error) {
  ErrorsPassedOn().push_back(error->request_code);
  return 0;
}

// SDL wakes a waiting window from another thread with an X event sent over a second connection;
// one that reaches the X server after the window has closed must not end the program, and any
// other X error still goes where it went.
TEST_F(WindowTest, AWakeUpThatArrivesAfterTheWindowClosedIsLetGo) {
  ErrorsPassedOn().clear();  // the test may run more than once in a process
  const XErrorHandler before = XSetErrorHandler(&KeepError);
  std::string error;
  auto window = WindowFrontEnd::Open(&error);
  ASSERT_TRUE(window) << error;
  Display* x = XOpenDisplay(display_.c_str());
  ASSERT_TRUE(x);
  const ::Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 8, 8, 0, 0, 0);
  XDestroyWindow(x, gone);
  XEvent wake{};
  wake.xclient.type = ClientMessage;
  wake.xclient.window = gone;
  wake.xclient.format = 32;
  XSendEvent(x, gone, False, NoEventMask, &wake);
  XSync(x, False);
  EXPECT_TRUE(ErrorsPassedOn().empty());
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, gone, &attributes);
  XSync(x, False);
  EXPECT_EQ(ErrorsPassedOn(), std::vector<int>{X_GetWindowAttributes});
  XCloseDisplay(x);
  window.reset();
  XSetErrorHandler(before);
}

// What the X server shows in the window: the screen at 4:3, as the scaler makes it (without a
// GPU the window draws into its own surface), and black around it.
TEST_F(WindowTest, TheWindowShowsTheScreenAtFourToThree) {
  std::string error;
  auto window = WindowFrontEnd::Open(&error);
  ASSERT_TRUE(window) << error;
  Frame last_screen;
  std::atomic<bool> ended{false};
  std::thread machine_thread([&] {
    Machine pc(*window, MachineOptions{ClockKind::kReal, true});
    pc.HideCursor();
    for (int row = 1; row <= 25; ++row) {
      pc.SetCurrentAttr(static_cast<uint8_t>(row % 7 + 1 + ((row % 5) << 4)));
      pc.MoveCursor(1, row);
      pc.ConsoleWrite("\xDB\xB1 row " + std::to_string(row) + " \xDC\xDF\xB0");
    }
    pc.Advance(3 * kFrameNs);
    last_screen = pc.SnapshotFrame();
    ended = true;
    window->MachineEnded(&last_screen);
  });
  std::vector<uint32_t> shown, expected;
  int width = 0, height = 0;
  ShownRect target{};
  std::thread looker([&] {
    // The title says "ended" only after `ended` is set: the last screen is then the looker's to
    // read.
    if (FocusWindow("ended") && ended) {
      Display* x = XOpenDisplay(display_.c_str());
      const std::string id = CommandOutput("DISPLAY=" + display_ + " xdotool search --name ended");
      if (x && !id.empty()) {
        const ::Window w = static_cast<::Window>(std::stoul(id));
        XWindowAttributes a{};
        XGetWindowAttributes(x, w, &a);
        width = a.width;
        height = a.height;
        ScreenScaler scaler;
        scaler.Resize(width, height, PixelLayout{16, 8, 0});
        expected.assign(static_cast<std::size_t>(width) * height, 0);
        scaler.Scale(RasteriseFrame(last_screen), {}, true, false,
                     reinterpret_cast<uint8_t*>(expected.data()), width * 4);
        target = scaler.target();
        // The last screen is drawn a frame or two after the title changed, or later on a busy
        // machine.
        WaitFor(
            [&] {
              shown = WindowPixels(x, w, width, height);
              return shown == expected;
            },
            milliseconds(20000));
      }
      if (x) XCloseDisplay(x);
    }
    Xdotool("key q");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  window->RunEventLoop();
  looker.join();
  machine_thread.join();
  window.reset();
  ASSERT_GT(width, 0) << "no picture of the window";
  ASSERT_EQ(shown.size(), static_cast<std::size_t>(width) * height);
  EXPECT_EQ(target.w * 3, target.h * 4) << "4:3";
  int differing = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] != expected[i];
  EXPECT_EQ(differing, 0) << "of " << shown.size() << " pixels";
}

#ifdef VORTZINE_BINARY
TEST_F(WindowTest, ProgramScreenMatchesTheHeadlessPicture) {
  // Without MAGMUSIC.0 the program shows one fixed line and ends (beside part of an issue: in a
  // directory with none, issue 1 would run from its own).
  std::ofstream(directory_ / "VORTZINE.DAT").put('\n');
  const std::map<std::string, std::string> env;
  Child headless = StartChild({VORTZINE_BINARY, "--headless", "--screen", "headless.png"},
                              directory_, env, directory_ / "headless.err");
  ASSERT_EQ(headless.Wait(milliseconds(20000)), 0) << ReadFile(directory_ / "headless.err");

  Child windowed =
      StartChild({VORTZINE_BINARY, "--window"}, directory_, env, directory_ / "window.err");
  EXPECT_TRUE(FocusWindow("ended")) << ReadFile(directory_ / "window.err");
  EXPECT_TRUE(Xdotool("key F12"));
  EXPECT_TRUE(
      WaitFor([&] { return fs::exists(directory_ / "vortzine-0001.png"); }, milliseconds(20000)));
  EXPECT_TRUE(Xdotool("key space"));
  EXPECT_EQ(windowed.Wait(milliseconds(20000)), 0) << ReadFile(directory_ / "window.err");

  const auto from_window = ReadPng(directory_ / "vortzine-0001.png");
  const auto from_headless = ReadPng(directory_ / "headless.png");
  ASSERT_TRUE(from_window && from_headless);
  ASSERT_EQ(from_window->pixels.size(), from_headless->pixels.size());
  // The cursor (column 1, row 2) blinks on while the window waits: its cell may show either way.
  int differing = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 720; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * 720 + x) * 3;
      const bool same = std::memcmp(&from_window->pixels[at], &from_headless->pixels[at], 3) == 0;
      const bool in_cursor_cell = x < 9 && y >= 16 && y < 32;
      const bool black = from_window->pixels[at] == 0 && from_window->pixels[at + 1] == 0 &&
                         from_window->pixels[at + 2] == 0;
      if (!same && !(in_cursor_cell && black)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

// The number of frames a WAV file's header says it holds, or -1 when that is not what the file
// holds (a file the program never finished).
int64_t FinishedWavFrames(const std::string& wav) {
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0) return -1;
  uint32_t data_bytes = 0;
  for (int i = 3; i >= 0; --i) data_bytes = data_bytes << 8 | static_cast<uint8_t>(wav[40 + i]);
  return data_bytes == wav.size() - 44 ? static_cast<int64_t>(data_bytes / 4) : -1;
}

TEST_F(WindowTest, SignalsEndTheProgramWithTheirCodesAndItsFilesFinished) {
  std::ofstream(directory_ / "MAGMUSIC.0") << "";
  const struct {
    int signo;
    int exit_code;
  } cases[] = {
      {SIGTERM, 143},  // the session ends, or kill
      {SIGHUP, 129},   // the terminal it was started from went away
      {SIGINT, 255},   // Ctrl-C there: the close button's way, Ctrl-Break
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signo));
    fs::remove(directory_ / "heard.wav");
    Child windowed = StartChild({VORTZINE_BINARY, "--window", "--wav", "heard.wav"}, directory_, {},
                                directory_ / "window.err");
    ASSERT_TRUE(FocusWindow("Vortzine")) << ReadFile(directory_ / "window.err");
    // The intro runs, silently: what it heard is silence, as long as the run. It shows once the
    // program has drawn it, on a timeline the WAV file began before.
    EXPECT_TRUE(ShowsAPicture("Vortzine")) << ReadFile(directory_ / "window.err");
    kill(windowed.pid, c.signo);
    EXPECT_EQ(windowed.Wait(milliseconds(20000)), c.exit_code)
        << ReadFile(directory_ / "window.err");
    EXPECT_GT(FinishedWavFrames(ReadFile(directory_ / "heard.wav")), 0) << "the WAV file is cut";
  }
}

TEST_F(WindowTest, F12SavesWhereTheProgramWasStartedOrUnderPictures) {
  const fs::path issue = directory_ / "issue";  // no music: the program ends at once
  fs::create_directories(issue);
  const fs::path pictures = directory_ / "pictures";
  const fs::path home = directory_ / "home";
  fs::create_directories(home);
  const struct Case {
    const char* what;
    fs::path start;
    std::map<std::string, std::string> environment;
    fs::path saved;
  } cases[] = {
      {"where it was started, not the issue directory", directory_, {}, directory_},
      // Nobody may write in /proc, not even the superuser the tests may run as.
      {"under $XDG_PICTURES_DIR", "/proc", {{"XDG_PICTURES_DIR", pictures.string()}}, pictures},
      {"under ~/Pictures",
       "/proc",
       {{"XDG_PICTURES_DIR", ""}, {"HOME", home.string()}},
       home / "Pictures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path picture = c.saved / "vortzine-0001.png";
    Child windowed = StartChild({VORTZINE_BINARY, "--window", "--issue", issue.string()}, c.start,
                                c.environment, directory_ / "window.err");
    EXPECT_TRUE(FocusWindow("ended")) << ReadFile(directory_ / "window.err");
    EXPECT_TRUE(Xdotool("key F12"));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(picture); }, milliseconds(20000)))
        << ReadFile(directory_ / "window.err");
    EXPECT_FALSE(fs::exists(issue / "vortzine-0001.png"));
    // The title says where, for a moment.
    EXPECT_TRUE(Xdotool("search --sync --name 'saved " + picture.string() + "'"));
    EXPECT_TRUE(Xdotool("key space"));
    EXPECT_EQ(windowed.Wait(milliseconds(20000)), 0) << ReadFile(directory_ / "window.err");
    fs::remove(picture);
  }
}

TEST(WindowWithoutDisplayTest, SaysSoInOneLineAndFails) {
  const fs::path err = fs::path(::testing::TempDir()) /
                       ("window_test_no_display_" + std::to_string(getpid()) + ".err");
  Child windowed =
      StartChild({VORTZINE_BINARY, "--window"}, ::testing::TempDir(),
                 {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}}, err);
  EXPECT_NE(windowed.Wait(milliseconds(20000)), 0);
  const std::string message = ReadFile(err);
  fs::remove(err);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_EQ(message.rfind("vortzine: ", 0), 0u) << message;
}
#endif

}  // namespace
}  // namespace vz
