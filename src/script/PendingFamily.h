// A command family not built yet (transitions, zoom windows): each command
// returns the stop code of the command table and changes nothing. The family's issue replaces it with an
// object in the family's own folder.
#pragma once

#include "script/CommandFamily.h"

class CPendingFamily final : public ICommandFamily {
 public:
  int Execute(Command command, const ParsedTag&) override { return CommandInfoOf(command).stopCode; }
};
