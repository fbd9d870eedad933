/*
 * With sleeps recorded by scripted system services, AppendErrorLog writes at once to a free log,
 * but while another open holds the log it sleeps five times, 100 each, and then drops the entry.
 */
#include <gtest/gtest.h>

#include "core/runtime_error.h"
#include "core/system_files.h"
#include "desktop/system/testing/scripted_system_services.h"
#include "tests/support/scratch_folder.h"

namespace {

using ErrorLogSharingTest = ScratchFolder;

TEST_F(ErrorLogSharingTest, HeldLogIsTriedFiveTimesThenTheEntryIsDropped) {
  ScriptedSystemServices system;
  UseSystemServices(&system);
  AppendErrorLog("first");
  EXPECT_TRUE(system.sleeps.empty());

  SystemFile* held = OpenFileForReading(ErrorLogPath().c_str());
  ASSERT_NE(held, nullptr);
  AppendErrorLog("lost");
  EXPECT_EQ(system.sleeps, (std::vector<uint32_t>(5, 100)));
  CloseFile(held);

  AppendErrorLog(nullptr);
  // The dropped "lost" entry is absent; a null entry is logged as NULL.
  EXPECT_EQ(ErrorLog(), "first\r\nNULL\r\n");
}

}  // namespace
