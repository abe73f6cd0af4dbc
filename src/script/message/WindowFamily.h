// The message-window family: the three windows' records, the text renderer and the windows' pictures, the
// window commands (WinCurrent … WinOff, KW, TW), the message windows the interpreter's step loop appends
// text to, and the message display task that draws them every frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "script/CommandFamily.h"
#include "script/MessageWindows.h"
#include "script/image/FacePicture.h"
#include "script/message/Backlog.h"
#include "script/message/DrawMessage.h"
#include "script/message/MessageDisplay.h"
#include "script/message/MessageRenderer.h"
#include "script/message/MessageSettings.h"
#include "script/message/MessageWindowRecord.h"

// What a save keeps of the windows: each window's record, whole.
struct MessageWindowsState {
  MessageWindowRecord windows[IMessageWindows::kWindowCount];
};

// A record as its kMessageWindowRecordSize little-endian bytes; reading makes a damaged one safe.
void RecordField(StateWriter& s, const MessageWindowRecord& record);
void RecordField(StateReader& s, MessageWindowRecord& record);

template <class Stream, StateOf<MessageWindowsState> State>
void Fields(Stream& s, State& state) {
  for (auto& record : state.windows) RecordField(s, record);
}

class CWindowFamily final : public ICommandFamily, public IMessageWindows {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kWindow;

  explicit CWindowFamily(CGameMain& game);
  ~CWindowFamily() override;

  // ---- Wiring

  // The frame the windows are drawn on (the presentation's back buffer). Without one the windows keep
  // their pages and reveal them at the text speed, but read no pictures and render no glyphs (tools,
  // the fuzzer, tests of the interpreter).
  void SetTarget(CDirectDrawSurface* target);
  // The player's options; null uses the defaults of a fresh settings record.
  void SetSettings(const IMessageSettings* settings) { m_settings = settings ? settings : &m_defaultSettings; }
  const IMessageSettings& Settings() const { return *m_settings; }
  // The face of the text (setting "font": a file or a family; empty for IPAGothic). A face that cannot
  // be found is reported in the game error log with what was looked for; text then draws no glyphs.
  bool LoadFont(std::string_view setting) { return m_renderer.LoadFont(setting); }

  // Whether a voice plays now (KW keeps it for the auto delay); when empty, the sound family answers.
  std::function<bool()> voicePlaying;
  // WinClear on a page that holds cells: the page as it was (after it went into the backlog ring).
  std::function<void(const MessageWindowRecord& page)> onBacklogPage;
  // A page (or what it gained since it was last shown) became visible: its text-log line, UTF-8.
  std::function<void(const std::string& line)> onPageShown;

  // ---- The family

  int Execute(Command command, const ParsedTag& tag) override;
  // The windows get their initial settings and empty pages; with a target, the text surfaces are made
  // and "win.BMP", "name.bmp", "name.csv", "icon.bmp" and "iconlist.csv" read (each that is missing is
  // reported and left out); the message display task starts.
  void StartGame() override;
  // The pictures released and the message display task ended.
  void EndGame() override;
  void SaveState(StateWriter& out) const override { Fields(out, m_state); }
  // The records made safe, then each frame picture read again and each page rendered again.
  [[nodiscard]] bool RestoreState(StateReader& in) override;

  // ---- The message windows of the step loop

  bool HasText(int window) const override;
  void AppendText(int window, std::string_view text) override;
  void SetSpeaker(int window, std::string_view name) override;
  void Clear(int window) override;
  void ApplySettings(int window) override;
  void RenderPage(int window, bool read) override;
  int RevealAll(int window) override;
  // Every cell of the page is shown at its full step (a fading cell is not yet).
  bool IsRevealed(int window) const override;
  void StartPlayerFade() override;
  // The player's settings changed (the configuration screen): the text colour copied into the three
  // windows and the built-in frame made again with the new tint and opacity.
  void ApplyPlayerLook();

  // ---- The backlog

  // The ring of read pages with their voices (emptied when a game starts).
  CBacklog& Backlog() { return m_backlog; }
  const CBacklog& Backlog() const { return m_backlog; }
  // A finished page into the ring, the new slot's voices cleared (WinClear and the decided choice).
  void AddBacklogPage(const MessageWindowRecord& page);
  // A voice played on a voice channel for the page being read (the sound family's voice commands).
  void NoteVoice(int channel, std::string_view file) { m_backlog.NoteVoice(channel, file); }

  // ---- State and parts

  const MessageWindowsState& State() const { return m_state; }
  MessageWindowRecord& Record(int window) { return m_state.windows[Index(window)]; }
  MessageRenderer& Renderer() { return m_renderer; }
  CMessageDisplay& Display() { return m_display; }
  // The task; its zoom-window, choice and zap-bar parts are set by those families.
  CDrawMessage& DrawTask() { return m_draw; }
  // The face picture of Face, as the windows show it.
  CFacePicture& Face() { return m_face; }

 private:
  static int Index(int window) { return window >= 0 && window < kWindowCount ? window : 0; }
  bool HasDisplay() const { return m_target != nullptr; }
  FrameLook Look() const;
  int CurrentWindow() const;
  // WinOn / WinOff: the window and the system buttons shown or hidden, with a fade unless skipping.
  void ShowWindow(bool show, bool fade);
  void SetColour(const ParsedTag& tag, TextColour& colour);
  void SetCoordinate(std::string_view argument, int32_t& value);
  void WinImage(std::string_view file);
  // The page's text from the cells not logged yet, to onPageShown.
  void LogPage(int window);
  // The per-frame drawing of the message display task.
  void DrawWindows(CDirectDrawSurface* target);
  void SyncFace();

  CGameMain& m_game;
  MessageWindowsState m_state;
  MessageRenderer m_renderer;
  CMessageDisplay m_display;
  CDrawMessage m_draw;
  CFacePicture m_face;
  CBacklog m_backlog;
  std::string m_faceReported;  // a face picture that could not be read, reported once
  IMessageSettings m_defaultSettings;
  const IMessageSettings* m_settings = &m_defaultSettings;
  CDirectDrawSurface* m_target = nullptr;
  int m_logged[kWindowCount] = {};  // cells of each page already in the text log
};
