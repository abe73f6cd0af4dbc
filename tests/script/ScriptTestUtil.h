// Fixtures for the script tests: a data folder with a script archive and variable.csv, a quiet error log,
// and a game-main task driven frame by frame on a virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/EngineClock.h"
#include "core/GameErrorLog.h"
#include "core/Random.h"
#include "core/Task.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/ArchiveWriter.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "script/GameMain.h"
#include "script/VariableStore.h"

namespace scripttest {

// UTF-8 test text (with \r\n line ends written out) as the Shift_JIS the engine reads.
inline std::string S(std::string_view utf8) {
  return platform::Utf8ToSjis(utf8);
}
inline std::string S(std::u8string_view utf8) {
  return S(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

// UTF-8 literals as plain strings, for comparing with converted text.
inline std::string U8(std::u8string_view s) {
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::string out;
  platform::ReadWholeFile(path, out);
  return out;
}

using testsupport::TempDir;

// Error-log lines in UTF-8 without time stamps; message boxes recorded, not printed.
class QuietLogs {
 public:
  QuietLogs() {
    m_log.Setup(1, nullptr, "");
    m_log.stamp = [] { return std::string(); };
    m_log.observer = [this](const std::string& line) { errors.push_back(platform::SjisToUtf8(line)); };
    CGameErrorLog::SetCurrent(&m_log);
    m_backend.printBoxes = false;
    platform::SetCurrentBackend(&m_backend);
  }
  ~QuietLogs() {
    CGameErrorLog::SetCurrent(nullptr);
    platform::SetCurrentBackend(nullptr);
  }
  const std::vector<std::string>& Boxes() const { return m_backend.shownBoxes; }
  bool Logged(std::string_view part) const {
    for (const std::string& line : errors)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> errors;

 private:
  CGameErrorLog m_log;
  platform::HeadlessBackend m_backend;
};

// Scripts (name -> Shift_JIS text) packed into msg.arc and variable.csv into dat.arc, opened as the
// current file system.
class DataFolder {
 public:
  DataFolder(const std::map<std::string, std::string>& scripts, const std::string& variableCsv) {
    std::vector<ArchiveSource> msg, dat;
    for (const auto& [name, text] : scripts) msg.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
    dat.push_back({"variable.csv", std::vector<uint8_t>(variableCsv.begin(), variableCsv.end())});
    Pack("msg.arc", msg, keys::kDefaultArchiveKey);
    Pack("dat.arc", dat, keys::kDefaultArchiveKey);
    Pack("sys.arc", {}, keys::kDefaultSystemKey);
    m_files.SetBaseDirectory(m_dir.path());
    m_files.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
    EXPECT_TRUE(m_files.OpenArchives());
    CFileSystem::SetCurrent(&m_files);
  }
  ~DataFolder() { CFileSystem::SetCurrent(nullptr); }
  const std::filesystem::path& path() const { return m_dir.path(); }

 private:
  void Pack(const std::string& file, const std::vector<ArchiveSource>& entries, std::string_view key) {
    std::string bytes, error;
    EXPECT_TRUE(BuildArchive(entries, 0, key, bytes, &error)) << error;
    std::ofstream(m_dir / file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  TempDir m_dir;
  CFileSystem m_files;
};

// The standard variables of the tests.
inline std::string DefaultVariables() {
  return S(
      "type,name,value,min,max\r\n"
      "INT,a,0,-1000,1000\r\n"
      "INT,b,0,-1000,1000\r\n"
      "INT,n,42,0,100\r\n"
      "INT,small,5,0,10\r\n"
      "INT,big,0,-2147483648,2147483647\r\n"
      "INT,g_scene_mode,0,0,10\r\n"
      "INT,g_scene_page,0,0,100\r\n"
      "INT,g_scene_no,0,0,100\r\n"
      "STR,s,,,\r\n"
      "STR,t,abc,,\r\n");
}

// A game-main task on its own task list and virtual clock, over a data folder.
class World {
 public:
  using Scripts = std::map<std::string, std::string>;
  World(std::initializer_list<Scripts::value_type> scripts, const std::string& variableCsv = DefaultVariables())
      : World(Scripts(scripts), variableCsv) {}
  World(const Scripts& scripts, const std::string& variableCsv) : data(scripts, variableCsv), random(1) {
    CTask::SetContext(&tasks, &hooks);
    SetEngineClock(&clock);
    vars.LoadDefinitions("variable.csv");
    game.SetVariables(&vars);
    game.SetRandom(&random);
  }
  ~World() {
    tasks.RemoveAll();
    CTask::SetContext(nullptr, nullptr);
    SetEngineClock(nullptr);
  }

  // Starts the task and the story, as --start does.
  void Start(std::string_view target = "main.txt") {
    game.Start(TaskPriority::kDefault);
    // A missing start label is logged, as the tests check; the story then runs from the script's start.
    static_cast<void>(game.StartAt(target));
  }
  // One frame of the application: both passes, then 33 ms on the clock.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      tasks.BeginFrame();
      tasks.RunPass(0);
      tasks.RunPass(1);
      tasks.EndFrame();
      clock.Advance(33);
    }
  }
  // Frames until the story has reached the end of the resident script (at most limit frames); each
  // click wait is answered with a decide.
  int RunToEnd(int limit = 1000) {
    for (int frame = 0; frame < limit; ++frame) {
      const InterpreterState& state = game.State();
      if (state.position >= game.Script().Size() && !state.clickWait && !state.timedWait.active) return frame;
      if (state.clickWait) game.Decide(0);
      Frame();
    }
    return limit;
  }
  int Int(std::string_view name) const { return vars.GetInt(name); }
  std::string Str(std::string_view name) const { return vars.GetString(name); }

  QuietLogs logs;
  DataFolder data;
  CTaskManager tasks;
  CHookList hooks;
  platform::VirtualClock clock{1000};
  CRandom random;
  VariableStore vars;
  CGameMain game;
};

}  // namespace scripttest
