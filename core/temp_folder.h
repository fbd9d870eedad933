#pragma once
#include <string>

// The folder for temporary files, with a trailing '/': $TMPDIR, else "/tmp/".
std::string TemporaryFolder();
