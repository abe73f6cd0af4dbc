// Fuzz target: message-window pages built from random Shift_JIS text and window operations (ruby, icons,
// sizes, colours, settings, vertical writing, clearing, damaged records), rendered and drawn. Each
// operation is a byte; texts are a length byte and that many bytes.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameErrorLog.h"
#include "graphics/DirectDrawSurface.h"
#include "resource/FileSystem.h"
#include "script/message/MessageDisplay.h"
#include "script/message/MessageRenderer.h"

namespace {

// Turns the input into a chain of operations on one message page. Input hands out the bytes and
// gives 0 once they run out, so an operation cut short still gets its operands. World is built on
// the first input and shared by later ones, while the window records are new each time. The entry
// point therefore sets size and window settings again before it runs the operations, and renders
// the page once more at the end.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  // The 16 bits are taken as signed, so FF FF gives -1 and sizes and positions can be negative.
  int Int16() { return int16_t(uint16_t(Byte()) | uint16_t(Byte()) << 8); }
  std::string_view Text() {
    size_t length = std::min<size_t>(Byte(), size - at);
    std::string_view text(reinterpret_cast<const char*>(data + at), length);
    at += length;
    return text;
  }
};

// A data folder with one icon picture, the renderer with the system's font when there is one, and the
// surfaces, made once.
struct World {
  World() {
    log.Setup(1, nullptr, "");
    // The addresses of log and, below, files are registered globally, so a World must stay where
    // it was built.
    CGameErrorLog::SetCurrent(&log);
    folder = std::filesystem::temp_directory_path() / "nvx-fuzz-message";
    std::filesystem::create_directories(folder);
    // A 14-byte file header, a 40-byte info header and 16 rows of 64 bytes, 1078 in all; four
    // bytes a pixel need no row padding.
    std::string bmp(54 + 16 * 16 * 4, '\0');
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 16);
    put32(22, 16);
    bmp[26] = 1;
    bmp[28] = 32;
    for (size_t i = 54; i < bmp.size(); ++i) bmp[i] = char(i * 7);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // icon list names it.
    std::ofstream(folder / "icon.bmp", std::ios::binary).write(bmp.data(), std::streamsize(bmp.size()));
    files.SetBaseDirectory(folder);
    files.SetWriteDirectory(folder);
    CFileSystem::SetCurrent(&files);
    (void)renderer.LoadFont("");
    // Nothing here writes missing.bmp, so icon b stands for a picture that is not there.
    renderer.Icons().LoadFromText("no,name,file\r\n0,a,icon.bmp\r\n1,b,missing.bmp\r\n");
    display.StartGame(FrameLook{});
    target.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888);
  }
  CGameErrorLog log;
  CFileSystem files;
  std::filesystem::path folder;
  MessageRenderer renderer;
  CMessageDisplay display;
  CDirectDrawSurface target;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  MessageRenderer& renderer = world.renderer;
  MessageWindowRecord windows[3];
  for (MessageWindowRecord& w : windows) w.settings = InitialWindowSettings({255, 255, 255});
  MessageWindowRecord& page = windows[0];
  page.settings.hidden = 0;
  renderer.SetSize(22);
  renderer.ApplyWindowSettings(page.settings, 0, 0);
  Input in{data, size};
  int frames = 0;
  while (in.More()) {
    switch (in.Byte() % 12) {
      case 0:
        renderer.AppendText(page, in.Text());
        break;
      case 1: {
        // Read in its own statement, because the order in which call arguments are evaluated is
        // not fixed.
        std::string_view base = in.Text();
        renderer.AppendRuby(page, base, in.Text());
        break;
      }
      case 2:
        renderer.AppendIcon(page, in.Byte() & 1 ? "a" : "b");
        break;
      case 3:
        renderer.SetSize(in.Int16());
        break;
      case 4:
        renderer.SetColour({in.Byte(), in.Byte(), in.Byte()});
        break;
      case 5: {
        WindowSettings& s = page.settings;
        s.originX = in.Int16();
        s.originY = in.Int16();
        s.align = in.Byte() % 3;
        s.vertical = in.Byte() & 1;
        s.fontSize = in.Int16();
        renderer.ApplyWindowSettings(s, in.Int16(), in.Int16());
        break;
      }
      case 6:
        // Flips only the page's own flag, so it can disagree with settings.vertical from case 5.
        page.vertical = !page.vertical;
        break;
      case 7:
        renderer.RenderPage(page, world.display.TextSurface(0), in.Byte() & 1, in.Byte() & 1,
                            in.Byte() & 1 ? PageView::kWindow : PageView::kBacklog);
        break;
      case 8:
        ClearPage(page);
        break;
      case 9: {
        // At most eight draws an input. The break leaves only the switch, so a ninth draw's
        // operands are then read as operations.
        if (++frames > 8) break;
        WindowsFrameState state;
        state.textSpeed = in.Byte() % 10;
        state.windowHidden = in.Byte() & 1;
        state.clickWait = true;
        page.windowX = in.Int16();
        page.windowY = in.Int16();
        page.settings.fadeStep = in.Byte();
        world.display.DrawWindows(world.target, std::span<MessageWindowRecord, 3>(windows), renderer, state);
        break;
      }
      case 10: {
        // The record through its bytes, some of them replaced, as a damaged save would give it.
        std::vector<uint8_t> bytes(kMessageWindowRecordSize);
        WriteMessageWindowRecord(page, bytes.data());
        for (int n = in.Byte() % 8; n > 0; --n) {
          // Two bytes times 7 reach up to 458745, and the remainder brings the offset back inside
          // the record.
          size_t at = (size_t(in.Byte()) << 8 | in.Byte()) * 7 % bytes.size();
          bytes[at] = in.Byte();
        }
        ReadMessageWindowRecord(bytes.data(), page);
        MessageRenderer::Layout(page);
        break;
      }
      case 11:
        (void)MessageRenderer::RevealAll(page);
        break;
    }
  }
  // Even an input without a render operation gets its page rendered here.
  renderer.RenderPage(page, world.display.TextSurface(0), false, true);
  return 0;
}
