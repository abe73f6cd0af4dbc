// The script commands of the image objects, and the two scene commands they draw (RkoScope, Face).
#pragma once

#include "script/CommandTable.h"

class CImageObjects;
struct ParsedTag;

// Executes one command of the image-object family, or RkoScope or Face; returns the stop code (1 when the
// script waits, 8 for ImageMove on a missing object, otherwise 0). Other commands return 0 untouched.
int ExecuteImageCommand(CImageObjects& images, Command command, const ParsedTag& tag);
