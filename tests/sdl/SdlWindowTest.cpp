// The real SDL window on a private X server (Xvfb): a presented frame read back from the renderer, in a
// window, scaled into a smaller window and letterboxed in full screen, and mouse points mapped back into
// client coordinates. Skipped where no X server can be started.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/NVXApp.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlBackend.h"

extern char** environ;

namespace {

// An Xvfb of its own, on the display number it picks itself (-displayfd).
class PrivateXServer {
 public:
  PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          "1280x1024x24", "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (m_pid > 0) {
      std::string number;
      char c;
      // Xvfb writes the display number and a newline once it accepts connections (or exits on failure).
      while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
      if (!number.empty()) m_display = ":" + number;
    }
    close(fds[0]);
  }
  ~PrivateXServer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& Display() const { return m_display; }

 private:
  pid_t m_pid = 0;
  std::string m_display;
};

class SdlApp : public CNVXApp {
 public:
  using CNVXApp::CNVXApp;
  bool MainLoop() override {
    body(*this);
    return true;
  }
  std::function<void(SdlApp&)> body;
};

uint32_t PixelAt(const std::vector<uint8_t>& xrgb, int width, int x, int y) {
  size_t at = (static_cast<size_t>(y) * width + x) * 4;
  return uint32_t(xrgb[at]) | uint32_t(xrgb[at + 1]) << 8 | uint32_t(xrgb[at + 2]) << 16;
}

constexpr int kSkipped = 77;

// The checks, run in a child process: SDL and the system libraries under it keep allocations until the
// process ends, which the leak checker would report, and SDL's state stays out of the other tests.
int RunOnPrivateServer() {
  PrivateXServer server;
  if (server.Display().empty()) {
    std::fprintf(stderr, "no X server could be started (is xvfb installed?)\n");
    return kSkipped;
  }
  setenv("DISPLAY", server.Display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::string error;
  std::unique_ptr<platform::Backend> backend = platform::CreateSdlBackend(&error);
  if (!backend) {
    std::fprintf(stderr, "SDL could not open %s: %s\n", server.Display().c_str(), error.c_str());
    return kSkipped;
  }
  platform::SetCurrentBackend(backend.get());
  platform::VirtualClock clock;
  SdlApp app(*backend, clock);
  app.body = [&](SdlApp& app) {
    CDirectDrawSurface& back = app.Draw().BackBuffer();
    EXPECT_EQ(back.GetPixelFormat(), 8888);
    back.FillRect(0, 0, 1024, 768, 255, 255, 255);
    back.FillRect(0, 0, 512, 384, 200, 40, 10);
    app.Draw().Present();
    std::vector<uint8_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(app.WindowHandle()->ReadBack(shown, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    EXPECT_EQ(PixelAt(shown, w, 10, 10), 0xC8280Au);
    EXPECT_EQ(PixelAt(shown, w, 600, 500), 0xFFFFFFu);

    // The 640 x 480 window with the filter: the scaled picture 1:1.
    app.SetDisplayMode(0, 0, 1, 1, 0);
    app.Draw().Present();
    ASSERT_TRUE(app.WindowHandle()->ReadBack(shown, w, h));
    ASSERT_EQ(w, 640);
    EXPECT_EQ(PixelAt(shown, w, 100, 100), 0xC8280Au);
    EXPECT_EQ(PixelAt(shown, w, 500, 400), 0xFFFFFFu);

    // Wide full screen: the 1360 x 768 picture (black borders of 168 pixels) scaled into whatever the
    // window has become (the whole screen under a window manager, else its old size), centred on black.
    app.SetDisplayMode(1, 1, 0, 0, 0);
    ASSERT_TRUE(app.Draw().IsWideActive());
    for (int i = 0; i < 10; ++i) {
      app.PumpMessage();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    app.Draw().Present();
    ASSERT_TRUE(app.WindowHandle()->ReadBack(shown, w, h));
    platform::LetterboxRect fit = platform::FitCentred(1360, 768, w, h);
    ASSERT_GT(fit.width, 0);
    auto at = [&](int px, int py) {  // a point of the 1360 x 768 picture on the screen
      return PixelAt(shown, w, fit.x + px * fit.width / 1360, fit.y + py * fit.height / 768);
    };
    EXPECT_EQ(at(168 + 100, 100), 0xC8280Au);
    EXPECT_EQ(at(168 + 900, 700), 0xFFFFFFu);
    EXPECT_EQ(at(80, 400), 0u) << "left border";
    EXPECT_EQ(at(1300, 400), 0u) << "right border";
    if (fit.y > 2) {
      EXPECT_EQ(PixelAt(shown, w, w / 2, fit.y / 2), 0u) << "letterbox band";
    }

    // A pointer on the screen arrives in picture coordinates; the mouse takes off the wide offset.
    while (app.Queue().Take()) {
    }
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = fit.x + fit.width / 2;
    motion.motion.y = fit.y + fit.height / 2;
    SDL_PushEvent(&motion);
    backend->PumpEvents(app.Queue());
    bool seen = false;
    while (auto m = app.Queue().Take()) {
      if (m->message != platform::WM_MOUSEMOVE) continue;
      // Within one screen pixel, which may be more than one picture pixel.
      const int tolerance = 1360 / fit.width + 1;
      EXPECT_NEAR(platform::PointX(m->lParam), 680, tolerance);
      EXPECT_NEAR(platform::PointY(m->lParam), 384, tolerance);
      app.MainWindow().WindowProc(m->message, m->wParam, m->lParam);
      EXPECT_NEAR(GetMousePosition().x, 512, tolerance);
      seen = true;
    }
    EXPECT_TRUE(seen);
  };
  EXPECT_TRUE(app.Init(AppInitParams{}));
  platform::SetCurrentBackend(nullptr);
  return testing::Test::HasFailure() ? 1 : 0;
}

}  // namespace

TEST(SdlWindowTest, PresentedFramesOnARealWindow) {
  std::fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int result = RunOnPrivateServer();
    std::fflush(nullptr);
    _exit(result);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died: status " << status;
  if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "no X server or no SDL video (see above)";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failures are listed above";
}
