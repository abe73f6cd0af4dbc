// The flow commands.
#include "script/FlowFamily.h"

#include <string>

#include "platform/Sjis.h"
#include "resource/FileNames.h"
#include "script/GameMain.h"

namespace {

bool IsBlankByte(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Splits "left op right"; blanks and '(' are dropped from the left, blanks and ')' from the right.
void SplitCondition(std::string_view text, std::string& left, std::string& op, std::string& right) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size(), i = 0;
  auto isOperator = [](uint8_t c) { return c == '=' || c == '!' || c == '<' || c == '>'; };
  // Moves one character at a time. Double-byte characters are copied as a pair, except the
  // full-width blank 0x81 0x40, which is dropped. A lead byte at the very end has no partner and
  // is treated as a single byte.
  auto take = [&](std::string& out, uint8_t drop) {
    if (platform::IsSjisLead(p[i]) && i + 1 < n) {
      if (!(p[i] == 0x81 && p[i + 1] == 0x40)) out.append(text.substr(i, 2));
      i += 2;
    } else {
      if (!IsBlankByte(p[i]) && p[i] != drop) out += static_cast<char>(p[i]);
      ++i;
    }
  };
  while (i < n && !isOperator(p[i])) take(left, '(');
  while (i < n && isOperator(p[i])) op += static_cast<char>(p[i++]);
  while (i < n) take(right, ')');
}

}  // namespace

// Takes an optional .txt file, a label, then conditions and connectives in turn, hence the step of
// 2. "|" separates groups; any other connective means "and". For "a==1", "&", "b==2", "|", "c==3"
// with a=0, b=2, c=3, the first group fails, "|" resets flag and the third condition jumps.
int CFlowFamily::If(const ParsedTag& tag) {
  std::string_view file, label;
  int first;
  if (HasExtension(tag.Arg(0), "txt")) {
    file = tag.Arg(0);
    label = tag.Arg(1);
    first = 2;
  } else {
    label = tag.Arg(0);
    first = 1;
  }
  bool flag = true;
  std::string left, op, right;
  for (int i = first; i < tag.count; i += 2) {
    left.clear();
    op.clear();
    right.clear();
    SplitCondition(tag.Arg(i), left, op, right);
    int32_t l = m_game.IntArgument(left), r = m_game.IntArgument(right);
    bool result = false;
    // Only the first character counts, so "=" and "==" are the same. A condition without an
    // operator, or with an unlisted one, is false.
    if (!op.empty() && op[0] == '=')
      result = l == r;
    else if (op == "!=")
      result = l != r;
    else if (op == "<=")
      result = l <= r;
    else if (op == ">=")
      result = l >= r;
    else if (op == "<")
      result = l < r;
    else if (op == ">")
      result = l > r;
    if (!result) flag = false;
    bool hasConnective = i + 1 < tag.count;
    std::string_view connective = hasConnective ? tag.Arg(i + 1) : std::string_view();
    if (result && flag && (!hasConnective || connective == "|")) {
      // Every group jumps to the same target, so the first group that holds decides.
      m_game.JumpTo(file, label, false);
      return StopCode::kContinue;
    }
    if (connective == "|") flag = true;
  }
  return StopCode::kContinue;
}

int CFlowFamily::Execute(Command command, const ParsedTag& tag) {
  switch (command) {
    case Command::kIf:
      return If(tag);
    case Command::kJump:
    case Command::kJumpR: {
      bool push = command == Command::kJumpR;
      // With one argument it is a label in the current script; with two, the first is the file.
      if (!tag.Arg(1).empty())
        m_game.JumpTo(tag.Arg(0), tag.Arg(1), push);
      else
        m_game.JumpTo({}, tag.Arg(0), push);
      break;
    }
    case Command::kJumpClear:
      m_game.EditState().callStack.Clear();
      break;
    case Command::kReturn:
      m_game.Return();
      break;
    default:
      break;
  }
  return StopCode::kContinue;
}
