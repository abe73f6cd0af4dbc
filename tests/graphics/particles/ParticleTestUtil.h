// The weather-effect tests' surroundings: a task list of their own, a 1024 x 768 8888 frame, a data
// folder with small flake and leaf pictures, a game error log the test reads, and a fixed seed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/GameErrorLog.h"
#include "core/Random.h"
#include "core/Task.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/SurfaceRegistry.h"
#include "graphics/image/ImageFixtures.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"

namespace particletest {

constexpr int kW = 1024, kH = 768;
constexpr uint32_t kSeed = 20240601;

inline void WriteFile(const std::filesystem::path& path, const fixtures::Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline fixtures::PixelFn Solid(uint8_t b, uint8_t g, uint8_t r) {
  return [=](int, int) { return fixtures::Bgra{b, g, r, 255}; };
}

class EffectTest : public testing::Test {
 protected:
  void SetUp() override {
    CTask::SetContext(&m_tasks, &m_hooks);
    CSurfaceRegistry::SetCurrent(&m_registry);
    m_files.SetBaseDirectory(m_data.path());
    CFileSystem::SetCurrent(&m_files);
    m_log.Setup(1, nullptr, "");
    m_log.stamp = [] { return std::string(); };
    m_log.observer = [this](const std::string& line) { lines.push_back(platform::SjisToUtf8(line)); };
    CGameErrorLog::SetCurrent(&m_log);
    EngineRandom().Seed(kSeed);
    ASSERT_EQ(frame.Create(kW, kH, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  }
  void TearDown() override {
    m_tasks.RemoveAll();
    CGameErrorLog::SetCurrent(nullptr);
    CFileSystem::SetCurrent(nullptr);
    CSurfaceRegistry::SetCurrent(nullptr);
    CTask::SetContext(nullptr, nullptr);
  }

  // The flake pictures (grey squares of three levels) and the leaf sheets (two 80-pixel frames of
  // their own colours, each frame a different shade), written under their game names.
  void WritePictures(bool withSecondFlake = true) {
    WriteFile(m_data / U8(u8"雪.bmp"), fixtures::MakeBmp(4, 4, 24, false, Solid(40, 40, 40)));
    if (withSecondFlake) WriteFile(m_data / U8(u8"雪2.bmp"), fixtures::MakeBmp(4, 4, 24, false, Solid(60, 60, 60)));
    WriteFile(m_data / U8(u8"雪3.bmp"), fixtures::MakeBmp(2, 2, 24, false, Solid(90, 90, 90)));
    for (int i = 0; i < 3; ++i) {
      auto sheet = [i](int x, int) {
        const uint8_t shade = uint8_t(100 + 50 * (x / 80));
        return fixtures::Bgra{uint8_t(i == 0 ? shade : 10), uint8_t(i == 1 ? shade : 10), uint8_t(i == 2 ? shade : 10),
                              255};
      };
      WriteFile(m_data / ("chaha0" + std::to_string(i) + ".bmp"), fixtures::MakeBmp(160, 112, 24, false, sheet));
    }
  }

  // One frame of the application: the scene is redrawn (black here), then both passes run.
  void RunFrame() {
    frame.Fill(0, 0, 0);
    frame.ClearDirtyRect();
    m_tasks.BeginFrame();
    m_tasks.RunPass(0);
    m_tasks.RunPass(1);
    m_tasks.EndFrame();
  }

  // The colour of every pixel of the frame (0x00RRGGBB), row by row.
  std::vector<uint32_t> Picture() {
    std::vector<uint32_t> out(size_t(kW) * kH);
    const uint8_t* p = frame.Lock();
    for (int y = 0; y < kH; ++y) {
      std::memcpy(out.data() + size_t(y) * kW, p + size_t(y) * size_t(frame.GetPitch()), size_t(kW) * 4);
      for (int x = 0; x < kW; ++x) out[size_t(y) * kW + x] &= 0xFFFFFF;
    }
    frame.Unlock();
    return out;
  }

  // Pixels that are not black.
  int LitPixels() {
    const std::vector<uint32_t> picture = Picture();
    return int(std::count_if(picture.begin(), picture.end(), [](uint32_t p) { return p != 0; }));
  }

  static std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

  CTaskManager m_tasks;
  CHookList m_hooks;
  CSurfaceRegistry m_registry;
  testsupport::TempDir m_data;
  CFileSystem m_files;
  CGameErrorLog m_log;
  std::vector<std::string> lines;
  CDirectDrawSurface frame;
};

}  // namespace particletest
