#pragma once
#include <string>

// The folder for temporary files, with a trailing '/': $TMPDIR, else "/tmp/".
std::string TemporaryFolder();

// A folder of this user's own under the temporary folder (mode 0700, not a
// symbolic link), with a trailing '/': "quorral-<uid>", created on first
// use, narrowed to 0700 where others could look in; where that name is not
// the user's own (another user made it first, or others may write in it),
// the user's own "quorral-<uid>-XXXXXX" beside it that an earlier run made,
// else one made now. Extracted archive members go there. "" when none can
// be had.
std::string PrivateTemporaryFolder();

// The temporary folder when it is this user's alone (owned, a folder, not a
// link, writable by nobody else), else PrivateTemporaryFolder(): a file
// there can never be one another user holds. The error log goes there;
// where that is neither of the usual two, the first call says so on
// standard error.
std::string UserTemporaryFolder();
