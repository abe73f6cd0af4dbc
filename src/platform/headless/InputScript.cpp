// Input script parsing.
#include "platform/headless/InputScript.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>
#include <utility>

#include "platform/AtomicFile.h"

namespace platform {

namespace {

// A whole number in [min, max]: an optional '-', then decimal digits, nothing else.
bool ParseNumber(const std::string& text, long long min, long long max, long long& value) {
  // from_chars takes no leading spaces and no '+', so "+5" fails. The ptr == end test refuses
  // trailing characters such as "12x", and a number too large for long long is reported through
  // ec.
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, value);
  return !text.empty() && ec == std::errc() && ptr == end && value >= min && value <= max;
}

// Coordinates travel as 16-bit halves of the message parameter.
constexpr long long kMinCoordinate = -32768, kMaxCoordinate = 32767;
// The wheel delta is 16 bits as well, 120 a notch.
constexpr long long kMaxNotches = 32767 / 120;

}  // namespace

uint32_t InputScript::KeyCode(const std::string& name) {
  return VirtualKeyOfName(name);
}

bool InputScript::Parse(const std::string& text, std::string* error) {
  // Parsing replaces the earlier script and starts posting from its beginning again.
  m_events.clear();
  m_next = 0;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Puts the current line number before the reason and returns false, so a caller can write
  // "return fail(...)". The count includes blank and comment lines, matching what an editor shows.
  auto fail = [&](const std::string& why) {
    if (error) *error = std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string frameText, verb;
    // A line with no words left once its comment is cut off is skipped.
    if (!(words >> frameText)) continue;
    long long frameNumber = 0;
    // The sign is tested apart from the range because "-0" would parse as 0 and pass.
    if (frameText[0] == '-' || !ParseNumber(frameText, 0, kMaxFrameNumber, frameNumber))
      return fail("bad frame number '" + frameText + "' (0 to " + std::to_string(kMaxFrameNumber) + ")");
    const uint64_t frame = static_cast<uint64_t>(frameNumber);
    if (!(words >> verb)) return fail("missing event");
    // Captures the line's frame number, so the several messages one line may produce fall due
    // together.
    auto add = [&](uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
      m_events.push_back({frame, Message{message, wParam, lParam}});
    };
    if (verb == "click" || verb == "rclick" || verb == "move") {
      std::string xText, yText;
      if (!(words >> xText >> yText)) return fail(verb + " needs X and Y");
      long long x = 0, y = 0;
      for (auto [text, value] : {std::pair{&xText, &x}, std::pair{&yText, &y}})
        if (!ParseNumber(*text, kMinCoordinate, kMaxCoordinate, *value))
          return fail("bad coordinate '" + *text + "' (" + std::to_string(kMinCoordinate) + " to " +
                      std::to_string(kMaxCoordinate) + ")");
      intptr_t point = MakePointParam(static_cast<int>(x), static_cast<int>(y));
      // The pointer is moved to the spot before any button goes down: "5 click 10 20" becomes a
      // move, a press and a release, in that order, at frame 5.
      add(WM_MOUSEMOVE, 0, point);
      if (verb == "click") add(WM_LBUTTONDOWN, MK_LBUTTON, point), add(WM_LBUTTONUP, 0, point);
      if (verb == "rclick") add(WM_RBUTTONDOWN, MK_RBUTTON, point), add(WM_RBUTTONUP, 0, point);
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
      std::string name;
      if (!(words >> name)) return fail(verb + " needs a key name");
      uint32_t code = KeyCode(name);
      if (!code) return fail("unknown key '" + name + "'");
      // Plain "key" passes both tests and gives a press followed by a release.
      if (verb != "keyup") add(WM_KEYDOWN, code);
      if (verb != "keydown") add(WM_KEYUP, code);
    } else if (verb == "wheel") {
      std::string countText;
      if (!(words >> countText)) return fail("wheel needs a count");
      long long notches = 0;
      if (!ParseNumber(countText, -kMaxNotches, kMaxNotches, notches))
        return fail("bad wheel count '" + countText + "' (" + std::to_string(-kMaxNotches) + " to " +
                    std::to_string(kMaxNotches) + ")");
      // The limit of 273 notches gives 273 * 120 = 32760, which still fits a signed 16-bit delta.
      add(WM_MOUSEWHEEL, MakeWheelParam(static_cast<int>(notches) * 120));
    } else if (verb == "quit") {
      // The run ends here, as a player's confirmed quit would end it; nothing is asked.
      add(WM_QUIT);
    } else if (verb == "close") {
      add(WM_SYSCOMMAND, SC_CLOSE);
    } else {
      return fail("unknown event '" + verb + "'");
    }
    std::string extra;
    if (words >> extra) return fail("unexpected '" + extra + "'");
  }
  // PostDue stops at the first event that is not due, so the list must be in frame order, though
  // script lines need not be. A stable sort keeps events of the same frame in script order, so a
  // press stays ahead of its release.
  std::stable_sort(m_events.begin(), m_events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return true;
}

bool InputScript::Load(const std::string& path, std::string* error) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    if (error) *error = "cannot read the input script " + path;
    return false;
  }
  if (!Parse(text, error)) {
    // Parse has already put the line number in front, so the result reads like "run.txt:3: unknown
    // event 'clik'".
    if (error) *error = path + ":" + *error;
    return false;
  }
  return true;
}

// m_next moves forward only, so frame numbers may jump: a call for 12 after one for 9 also posts
// the events of 10 and 11.
void InputScript::PostDue(uint64_t frame, MessageQueue& queue) {
  while (m_next < m_events.size() && m_events[m_next].frame <= frame) queue.Post(m_events[m_next++].message);
}

}  // namespace platform
