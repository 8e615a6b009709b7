// What only a fresh process shows: atoms are numbered from 100 and font
// ids from 1, and neither starts over when the display is closed.
#include "child_process.h"

#include <gtest/gtest.h>

TEST(FreshProcess, AtomsFrom100AndFontIdsFrom1CountOnAfterFreesAndCloses) {
  // Interned WM_DELETE_WINDOW, WM_PROTOCOLS, an absent name with
  // only_if_exists; fonts 1, 2, 3, font 1 freed, a load, a close and open,
  // a load, WM_DELETE_WINDOW again.
  EXPECT_EQ(child_output("fresh"), "atoms 100 101 0 100 fonts 1 2 3 4 5\n");
}
