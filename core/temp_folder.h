#pragma once
#include <string>

// The folder for temporary files, with a trailing '/': $TMPDIR, else "/tmp/".
std::string TemporaryFolder();

// A folder of this user's own under the temporary folder (mode 0700, not a
// symbolic link), with a trailing '/'; created on first use. Extracted
// archive members go there. "" when it cannot be had.
std::string PrivateTemporaryFolder();
