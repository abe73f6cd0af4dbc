// Fixtures of the message-window tests: a data folder with pictures and a data archive, synthetic pictures,
// pages made from UTF-8 text, and the font the rendering tests need.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/GameErrorLog.h"
#include "graphics/DirectDrawSurface.h"
#include "platform/Sjis.h"
#include "resource/ArchiveWriter.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "script/image/ImageTestUtil.h"

namespace msgtest {

// The face the rendering tests are made with (Debian package fonts-ipafont-gothic).
inline const char* const kFontFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

inline bool HaveFont() {
  return std::filesystem::exists(kFontFile);
}

// The pictures are made as the image tests make theirs.
using imgtest::MakeBmp32;
using imgtest::Rgba;

// A test's own data folder: pictures on disk, tables in dat.arc; the files and the error log made current.
class DataFolder {
 public:
  DataFolder() {
    m_files.SetBaseDirectory(m_dir.path());
    m_files.SetWriteDirectory(m_dir.path());
    CFileSystem::SetCurrent(&m_files);
    m_log.observer = [this](const std::string& line) { logLines.push_back(platform::SjisToUtf8(line)); };
    CGameErrorLog::SetCurrent(&m_log);
  }
  ~DataFolder() {
    CFileSystem::SetCurrent(nullptr);
    CGameErrorLog::SetCurrent(nullptr);
  }

  void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(m_dir / name, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  // A table in the data archive, written in Shift_JIS from UTF-8.
  void AddTable(const std::string& name, std::u8string_view utf8) {
    std::string text = sjis(utf8);
    m_data.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
  }
  void OpenArchives() {
    std::string arc, error;
    ASSERT_TRUE(BuildArchive(m_data, 0, ArchiveKeySetting(), arc, &error)) << error;
    WriteFile("dat.arc", arc);
    ASSERT_TRUE(BuildArchive({}, 0, ArchiveKeySetting(), arc, &error)) << error;
    WriteFile("msg.arc", arc);
    ASSERT_TRUE(BuildArchive({}, 0, SystemKeySetting(), arc, &error)) << error;
    WriteFile("sys.arc", arc);
    ASSERT_TRUE(m_files.OpenArchives());
  }
  // True when some log line holds `text` (UTF-8).
  bool Logged(const std::string& text) const {
    for (const std::string& line : logLines)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  const std::filesystem::path& path() const { return m_dir.path(); }

  std::vector<std::string> logLines;  // UTF-8

 private:
  testsupport::TempDir m_dir;
  CFileSystem m_files;
  CGameErrorLog m_log;
  std::vector<ArchiveSource> m_data;
};

// The 0x00RRGGBB value and the alpha of an 8888 pixel.
inline uint32_t PixelAt(CDirectDrawSurface& s, int x, int y) {
  uint8_t* p = s.Lock() + size_t(y) * size_t(s.GetPitch()) + size_t(x) * 4;
  uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
  s.Unlock();
  return v;
}
inline int AlphaAt(CDirectDrawSurface& s, int x, int y) {
  return s.GetAlphaPlane().Row(y)[x];
}

inline uint32_t Rgb(int r, int g, int b) {
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

}  // namespace msgtest
