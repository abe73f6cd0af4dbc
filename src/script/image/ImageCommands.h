// The script commands of the image objects.
#pragma once

#include "script/CommandTable.h"

class CImageObjects;
struct ParsedTag;

// Executes one command of the image-object family; returns the stop code (1 when the script waits, 8 for
// ImageMove on a missing object, otherwise 0). Commands of other families return 0 untouched.
int ExecuteImageCommand(CImageObjects& images, Command command, const ParsedTag& tag);
