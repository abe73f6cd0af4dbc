// The save-file operations over the running game: write a snapshot of it, load one back (checked whole
// before the running game is touched), and what the save and load screens read of a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/save/SaveFile.h"

class CDirectDrawSurface;
class CGameMain;
class GameSettings;
class IReadFlags;

// The sections of families that keep their own records (choices, sound channels, movie): each fills its
// part of a save and takes it back from a checked file. Until one is wired its sections are zeros and a
// load ignores them.
class ISaveSeams {
 public:
  virtual ~ISaveSeams() = default;
  virtual void SaveChoices(SaveChoiceSections&) {}
  virtual void RestoreChoices(const SaveChoiceSections&) {}
  virtual void SaveChannels(std::vector<SaveChannelRecord>&) {}
  virtual void RestoreChannels(const std::vector<SaveChannelRecord>&) {}
  virtual void SaveMovie(SaveMovieRecord&) {}
  // The path is reduced to its base name already.
  virtual void RestoreMovie(const SaveMovieRecord&) {}
};

class CSaveFiles {
 public:
  static constexpr const char* kFolder = "save";
  static constexpr const char* kQuickSave = "save99.sav";
  static constexpr const char* kSelectionSave = "save_sel.sav";
  static constexpr const char* kJumpMapSave = "special.sav";

  // What the application wires; every hook may be left empty.
  struct Hooks {
    // The option file (with the read flags) written before every save and load; false when it failed.
    std::function<bool()> writeOptionFile;
    // The option file read back after a load, so the global variables and settings on disk win.
    std::function<void()> readOptionFile;
    // The game screen as XRGB for the thumbnail; false when there is none (the thumbnail is black).
    std::function<bool(std::vector<uint8_t>& xrgb, int& width, int& height)> captureScreen;
    // The variables reset to their definitions (variable.csv) before a save's are applied.
    std::function<void()> resetVariables;
    // Does the script of that name exist (the archive is asked); empty: the interpreter loads it.
    std::function<bool(std::string_view)> scriptExists;
  };

  explicit CSaveFiles(CGameMain& game) : m_game(game) {}

  void SetWriteDirectory(const std::filesystem::path& dir) { m_writeDir = dir; }
  void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
  void SetSeams(ISaveSeams* seams) { m_seams = seams ? seams : &m_noSeams; }
  void SetReadFlags(IReadFlags* flags) { m_readFlags = flags; }

  std::filesystem::path PathOf(std::string_view name) const;
  // The running game as a save file (the header included).
  void Capture(SaveFileContents& out);
  // A checked file's state made the game's: the old game is torn down first. False when its script
  // cannot be loaded (the game then stands at the start of no script, as after a failed StartGame).
  [[nodiscard]] bool Apply(const SaveFileContents& contents);

  // False when sceneType is not 0, the name is unusable or the file could not be written (logged; the
  // previous file is then as it was).
  [[nodiscard]] bool WriteSaveFile(std::string_view name);
  // False, with the running game as it was, when sceneType is not 0 or the file is missing or damaged
  // (a damaged one is logged with its name).
  [[nodiscard]] bool LoadSaveFile(std::string_view name);
  [[nodiscard]] bool SaveFileExists(std::string_view name) const;
  // Year, month (1..12), day, hour, minute, second; all 0 when the file is missing or short.
  struct Date {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  };
  Date ReadSaveDate(std::string_view name) const;
  static Date DateOf(const SaveHeader& header);
  // The header alone (only its bytes are read); false when the file is missing or shorter than the header.
  [[nodiscard]] bool ReadSaveHeader(std::string_view name, SaveHeader& out) const;
  // The whole file read and checked as a load would check it, nothing applied; false when it could not
  // be loaded (logged with its name).
  [[nodiscard]] bool SaveFileLoadable(std::string_view name);
  // The thumbnail stretched into the rectangle of `target`, which is made opaque there; false when the
  // file is missing or short (nothing drawn).
  [[nodiscard]] bool DrawSaveThumbnail(std::string_view name, CDirectDrawSurface& target, int x, int y, int width,
                                       int height) const;
  static bool DrawSaveThumbnail(const SaveHeader& header, CDirectDrawSurface& target, int x, int y, int width,
                                int height);
  // `target` cleared to transparent black and the scene title drawn at (x + 10, y + 10) in white, 24
  // pixels, with the story's text renderer; false when the file is missing or short (target cleared).
  bool DrawSaveTitle(std::string_view name, CDirectDrawSurface& target, int x, int y);
  void DrawSaveTitle(const SaveHeader& header, CDirectDrawSurface& target, int x, int y);
  // A missing file is no error.
  [[nodiscard]] bool DeleteSaveFile(std::string_view name);
  // The quick save and quick load ("save99.sav").
  [[nodiscard]] bool QuickSave() { return WriteSaveFile(kQuickSave); }
  [[nodiscard]] bool QuickLoad() { return LoadSaveFile(kQuickSave); }
  [[nodiscard]] bool LoadSelectionSave() { return SaveFileExists(kSelectionSave) && LoadSaveFile(kSelectionSave); }

  // The save screen's last written slot (0..9, -1 none) on its page (0..9), kept in the settings.
  static void SetLastSavedSlot(GameSettings& settings, int page, int slot);

  // The jump map, a side trip: the running story is kept in "special.sav" and `script` runs from its label
  // "top" in scene type 7. False (and nothing changes) when the story could not be kept.
  [[nodiscard]] bool EnterJumpMap(std::string_view script);
  // The end of the side trip (TitleReturn in scene type 7, which has set scene type 0): the kept story is
  // loaded back; when it cannot be, the game returns to the title (logged).
  void ReturnFromSideTrip();

  // The last message a refused load or a failed write gave (for the screens and tests).
  const std::string& LastError() const { return m_lastError; }

 private:
  static bool UsableName(std::string_view name);
  bool Fail(std::string message);
  // Reads and parses the file into `contents` and checks that its script exists; false, logged, when
  // it is missing, damaged or names no script of the game.
  [[nodiscard]] bool ReadLoadable(std::string_view name, SaveFileContents& contents);

  CGameMain& m_game;
  std::filesystem::path m_writeDir;
  Hooks m_hooks;
  ISaveSeams m_noSeams;
  ISaveSeams* m_seams = &m_noSeams;
  IReadFlags* m_readFlags = nullptr;
  std::string m_lastError;
};
