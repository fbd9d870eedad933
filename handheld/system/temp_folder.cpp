#include "core/temp_folder.h"

// The SD card: the handheld's only writable store, its own and nobody else's.
std::string TemporaryFolder() { return "/mnt/sd/"; }

std::string PrivateTemporaryFolder() { return "/mnt/sd/"; }

std::string UserTemporaryFolder() { return "/mnt/sd/"; }
