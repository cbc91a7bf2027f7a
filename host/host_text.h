// Text helpers the host's file readers share (preferences, key bindings, input scripts).
#pragma once
#include <string>

// The text without the white space (isspace) at either end.
std::string host_trim(const std::string& text);
