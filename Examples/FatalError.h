#pragma once

#include <string>

/// Writes "Fatal Error: " and the message (up to its first NUL character) and
/// a newline to standard output, then flushes. Never throws.
void ShowFatalError(const std::string& message);
