#pragma once
// A command line split into words as Windows programs split theirs.

#include <string>
#include <vector>

// Blanks separate words; double quotes group words. The program name (the
// first word) ends at its closing quote and takes no escapes; in the other
// words 2n backslashes before a quote give n backslashes and a quote that
// groups, 2n+1 give n backslashes and a literal quote, and "" inside quotes
// gives a literal quote. Other backslashes are kept as they are.
std::vector<std::string> SplitCommandLine(const char* commandLine);
