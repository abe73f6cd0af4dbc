// The text renderer: appends text to a window's page, lays the page out, places it in its window and
// renders it into the window's text surface. One per application.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "platform/GlyphRasterizer.h"
#include "script/message/IconTable.h"
#include "script/message/MessageWindowRecord.h"

class CDirectDrawSurface;

// Where a page goes inside its window (what ApplyWindowSettings takes from the settings and the frame).
struct PageGeometry {
  static constexpr int kDefaultWidth = 1024;
  static constexpr int kDefaultHeight = 768;
  int originX = 0;
  int originY = 0;
  int align = kAlignLeft;
  int areaWidth = kDefaultWidth;
  int areaHeight = kDefaultHeight;
};

struct TextRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// The live window draws ruby 2 pixels lower than the backlog does.
enum class PageView { kWindow, kBacklog };

// The window's layout tightens each character's advance by one pixel; the backlog's does not.
enum class LayoutAdvance { kTight, kFull };

// Every cell and ruby entry of a laid-out page in window coordinates. `copy` rectangles are what the
// window draws per cell; they do not overlap, and together they hold everything the page rendered.
struct PagePlacement {
  struct Cell {
    int x = 0;  // the em box (or the icon) of the cell
    int y = 0;
    TextRect copy;
  };
  struct Ruby {
    int along = 0;   // start of the ruby text along the line, before any turn
    int across = 0;  // top of the ruby line
    TextRect copy;
  };
  int cellCount = 0;
  int rubyCount = 0;
  bool vertical = false;
  int areaWidth = 0;
  std::array<Cell, MessageWindowRecord::kMaxCells> cells;
  std::array<Ruby, MessageWindowRecord::kMaxRuby> ruby;
};

class MessageRenderer {
 public:
  static constexpr int kCharsPerLine = 30;
  static constexpr int kLineSpacing = 4;
  static constexpr int kRubySpace = 12;
  static constexpr int kRubySize = 12;
  static constexpr int kRubyLiveDrop = 2;
  static constexpr int kNameSize = 22;
  static constexpr TextColour kOutline{0, 0, 0};
  static constexpr TextColour kReadColour{0, 0, 128};
  static constexpr TextColour kReadOutline{255, 255, 255};

  MessageRenderer() = default;
  MessageRenderer(const MessageRenderer&) = delete;
  MessageRenderer& operator=(const MessageRenderer&) = delete;

  // ---- The font and the tables ----

  // Opens the face the setting names (a file or a family; empty: IPAGothic). When there is none, a game
  // error log line names what was looked for, and text draws nothing from then on.
  bool LoadFont(std::string_view setting);
  platform::GlyphRasterizer& Glyphs() { return m_glyphs; }
  CIconTable& Icons() { return m_icons; }

  // ---- The current text settings ----

  TextColour Colour() const { return m_colour; }
  void SetColour(TextColour colour) { m_colour = colour; }
  int Size() const { return m_size; }
  void SetSize(int size) { m_size = ClampFontSize(size); }
  bool Vertical() const { return m_vertical; }
  const PageGeometry& Geometry() const { return m_geometry; }
  // The backlog screen places its pages itself (and puts the windows' geometry back after).
  void SetGeometry(const PageGeometry& geometry) { m_geometry = geometry; }
  // Colour, size, vertical flag and geometry from the window's settings; the area is the frame picture's
  // width less twice the origin x and its height less the origin y (1024 x 768 without a frame).
  void ApplyWindowSettings(const WindowSettings& settings, int frameWidth, int frameHeight);
  static PageGeometry GeometryOf(const WindowSettings& settings, int frameWidth, int frameHeight);

  // Whether read text is drawn in the read-text style (settings record offset 52, default on).
  bool ReadTextToldApart() const { return m_readTextToldApart; }
  void SetReadTextToldApart(bool on) { m_readTextToldApart = on; }

  // ---- Pages ----

  // Appends characters in the current size and colour, then lays the page out again. At most 400 cells
  // and 20 lines: what would go beyond is dropped.
  void AppendText(MessageWindowRecord& record, std::string_view text) const;
  // Appends the base text and a ruby entry over its cells (ruby cut to 31 bytes); the entry is left out
  // when the page already has 20 or none of the base text fitted.
  void AppendRuby(MessageWindowRecord& record, std::string_view base, std::string_view ruby) const;
  // Appends an icon cell in the current size: the icon of that name in the table, or a cell that only
  // takes space when the name is not there.
  void AppendIcon(MessageWindowRecord& record, std::string_view name) const;
  // Appends a choice row: its text and a line break, recorded in the record's choice rows.
  void AppendChoiceRow(MessageWindowRecord& record, std::string_view text) const;
  static void Layout(MessageWindowRecord& record, LayoutAdvance advance = LayoutAdvance::kTight);

  // Positions of the page in its window for a geometry.
  void Place(const MessageWindowRecord& record, const PageGeometry& geometry, PageView view, PagePlacement& placement);
  // Lays the page out again (a restored record's positions are not trusted) and draws every cell and its
  // ruby into the surface at its place for the current geometry, after clearing the surface to
  // transparent black when `clear`. With `read` and the option on, text is in the read-text style. The
  // backlog view lays the page out with the full advance.
  void RenderPage(MessageWindowRecord& record, CDirectDrawSurface& surface, bool read, bool clear,
                  PageView view = PageView::kWindow);
  // Every cell's reveal step becomes 10; true when this revealed anything.
  static bool RevealAll(MessageWindowRecord& record);

  // ---- Text outside pages ----

  // A line of text from (x, y): full-width characters size - 1 apart, half-width ones size / 2 - 1.
  void DrawString(CDirectDrawSurface& surface, int x, int y, std::string_view text, int size, TextColour colour,
                  TextColour outline = kOutline);
  // The name surface: cleared to transparent black, the name drawn at (0, 0) in size 22 and the current
  // colour.
  void DrawSpeakerName(CDirectDrawSurface& nameSurface, std::string_view name);

 private:
  void AppendCell(MessageWindowRecord& record, const char* ch, size_t length, int kind, int icon, int& breaks) const;
  void DrawCharacter(CDirectDrawSurface& surface, int x, int y, const char* ch, int size, bool vertical,
                     TextColour colour, TextColour outline);
  char32_t CodePoint(const char* ch);

  platform::GlyphRasterizer m_glyphs;
  CIconTable m_icons;
  TextColour m_colour;
  int m_size = kDefaultFontSize;
  bool m_vertical = false;
  PageGeometry m_geometry;
  bool m_readTextToldApart = true;
  std::vector<char32_t> m_codePoints;  // Shift_JIS code to code point, filled as characters are met
  PagePlacement m_placement;           // RenderPage's
};
