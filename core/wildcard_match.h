#pragma once
// The file-name pattern of DIRLIST: '*' matches any run of characters (dots
// and the empty run included), '?' any one character except '.', anything
// else itself with ASCII letters compared without regard to case.

// 1 on a match, else 0.
int WildcardMatch(const char* pattern, const char* text);
