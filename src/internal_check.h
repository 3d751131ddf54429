#pragma once
// Internal consistency checks that should never fire: the report names the failed expression,
// the source unit and the line on the error stream, and the think carries on.

void reportInternalCheck(const char* expression, const char* unit, int line);
