// The nesting of a host's module entries and exits, shared by the Linux and
// macOS entry functions: only the first entry and the last exit act, and an
// exit without an entry is refused without disturbing a later nest.
#include "sdk/module_entry_count.h"

#include <gtest/gtest.h>

using pendula::sdk::ModuleEntryCount;
using Exit = ModuleEntryCount::Exit;

TEST(ModuleEntryCount, NestedEntriesActOnlyAtTheEnds) {
  ModuleEntryCount count;
  EXPECT_TRUE(count.enter());
  EXPECT_FALSE(count.enter());
  EXPECT_FALSE(count.enter());
  EXPECT_EQ(count.exit(), Exit::inner);
  EXPECT_EQ(count.exit(), Exit::inner);
  EXPECT_EQ(count.exit(), Exit::last);
  // A module entered again after its last exit starts a new nest.
  EXPECT_TRUE(count.enter());
  EXPECT_EQ(count.exit(), Exit::last);
}

TEST(ModuleEntryCount, AnExitWithoutAnEntryIsRefused) {
  ModuleEntryCount count;
  EXPECT_EQ(count.exit(), Exit::unbalanced);
  EXPECT_EQ(count.exit(), Exit::unbalanced);
  EXPECT_TRUE(count.enter());  // the refused exits left no debt behind
  EXPECT_EQ(count.exit(), Exit::last);
  EXPECT_EQ(count.exit(), Exit::unbalanced);
}
