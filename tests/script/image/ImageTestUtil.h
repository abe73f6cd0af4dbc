// Fixtures for the image-object tests: a data folder with pictures and a data archive, a host that records
// waits, tags parsed from text and small synthetic pictures.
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
#include "core/Random.h"
#include "graphics/DirectDrawSurface.h"
#include "platform/Sjis.h"
#include "resource/ArchiveWriter.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "script/ScriptSource.h"
#include "script/image/ImageCommands.h"
#include "script/image/ImageHost.h"
#include "script/image/ImageObjects.h"

namespace imgtest {

struct Rgba {
  uint8_t r, g, b, a;
};

// A 32-bit BMP (blue, green, red, alpha; rows bottom-up) from a pixel function.
inline std::string MakeBmp32(int width, int height, const std::function<Rgba(int, int)>& pixel) {
  std::string out(54 + size_t(width) * size_t(height) * 4, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = static_cast<char>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, uint32_t(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  out[26] = 1;
  out[28] = 32;
  size_t at = 54;
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      Rgba p = pixel(x, y);
      out[at++] = char(p.b);
      out[at++] = char(p.g);
      out[at++] = char(p.r);
      out[at++] = char(p.a);
    }
  return out;
}

inline std::string SolidBmp(int width, int height, Rgba colour) {
  return MakeBmp32(width, height, [colour](int, int) { return colour; });
}

// A test's own data folder: pictures on disk, tables and data files in dat.arc, made current for the test.
class DataFolder {
 public:
  DataFolder() {
    m_files.SetBaseDirectory(m_dir.path());
    m_files.SetWriteDirectory(m_dir.path());
    CFileSystem::SetCurrent(&m_files);
    m_log.observer = [this](const std::string& line) { logLines.push_back(line); };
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
  void AddData(const std::string& name, std::string_view bytes) {
    m_data.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
  void AddScript(const std::string& name, std::string_view bytes) {
    m_scripts.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
  // Writes dat.arc from the data added so far and opens the archives.
  void OpenArchives() {
    std::string arc, error;
    ASSERT_TRUE(BuildArchive(m_data, 0, ArchiveKeySetting(), arc, &error)) << error;
    WriteFile("dat.arc", arc);
    // Script and (empty) system archives keep the start-up quiet.
    ASSERT_TRUE(BuildArchive(m_scripts, 0, ArchiveKeySetting(), arc, &error)) << error;
    WriteFile("msg.arc", arc);
    ASSERT_TRUE(BuildArchive({}, 0, SystemKeySetting(), arc, &error)) << error;
    WriteFile("sys.arc", arc);
    ASSERT_TRUE(m_files.OpenArchives());
  }
  const std::filesystem::path& path() const { return m_dir.path(); }

  std::vector<std::string> logLines;

 private:
  testsupport::TempDir m_dir;
  CFileSystem m_files;
  CGameErrorLog m_log;
  std::vector<ArchiveSource> m_data;
  std::vector<ArchiveSource> m_scripts;
};

// Records waits; skip mode and a fixed random sequence on demand.
class TestHost : public ImageHost {
 public:
  void SetTimedWait(uint32_t ms) override { waits.push_back(ms); }
  bool IsSkipping() override { return skipping; }
  CRandom& Random() override { return random; }
  const CImageAliasTable* AliasTable() override { return aliases; }
  const CAnimePreloadList* PreloadList() override { return preload; }
  CEventCgList* EventCgs() override { return eventCgs; }
  void PictureProblem(PictureLoad problem, std::string_view name) override {
    pictureProblems.push_back((problem == PictureLoad::kDamaged ? "damaged " : "not found ") + std::string(name));
  }

  std::vector<uint32_t> waits;
  std::vector<std::string> pictureProblems;
  bool skipping = false;
  CRandom random{12345};
  const CImageAliasTable* aliases = nullptr;
  const CAnimePreloadList* preload = nullptr;
  CEventCgList* eventCgs = nullptr;
};

// Runs one tag such as "<ImageLoad 1, a.bmp, 中>" (UTF-8, converted to Shift_JIS) and returns its stop code.
inline int RunTag(CImageObjects& images, std::u8string_view tagUtf8) {
  std::string tag = sjis(tagUtf8);
  ParsedTag parsed;
  ScriptSource::ParseTag(tag, parsed);
  const CommandInfo* info = FindCommand(parsed.name);
  EXPECT_NE(info, nullptr) << std::string(parsed.name);
  return info ? ExecuteImageCommand(images, info->command, parsed) : -1;
}

// A blank 8888 surface filled with one colour and alpha.
inline void MakeSurface(CDirectDrawSurface& s, int width, int height, Rgba colour) {
  s.Release();
  ASSERT_EQ(s.Create(width, height, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  s.Fill(colour.r, colour.g, colour.b);
  s.GetAlphaPlane().Fill(colour.a);
  s.ClearDirtyRect();
}

// The 0x00RRGGBB value of an 8888 pixel.
inline uint32_t PixelAt(CDirectDrawSurface& s, int x, int y) {
  uint8_t* p = s.Lock() + size_t(y) * size_t(s.GetPitch()) + size_t(x) * 4;
  uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
  s.Unlock();
  return v;
}

inline uint32_t Rgb(int r, int g, int b) {
  return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

}  // namespace imgtest
