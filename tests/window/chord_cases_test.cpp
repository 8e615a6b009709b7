// Cases of the window driven past its plain keys: chords with a modifier,
// after which every key must still arrive.
#include <gtest/gtest.h>

#include "session.h"

namespace window {
namespace {

std::vector<Case> cases() {
  return {
      // Ctrl+A types nothing into the entry; the keys after it still do, and
      // the view still pages.
      Case("keys_after_a_ctrl_chord", {}, {}, {},
           {
               click("the start of the report", kViewStart).changes({kViewArea}),
               click("the Top N entry", kEntryField).changes({kEntryArea}),
               type("3").changes({kEntryArea}),
               key({"ctrl+a"}).keeps({kEntryArea}),
               type("0").changes({kEntryArea}),
               key({"Return"})
                   .prints(like_console({"--logic", "run", "-n", "30"}))
                   .changes({kStatusArea, kViewArea, kSummaryArea}),
               key({"ctrl+End"}),
               key({"Page_Down"}).changes({kViewArea}),
               close_window().exits(0),
           }),
  };
}

class ChordCase : public ::testing::TestWithParam<Case> {};

TEST_P(ChordCase, Run) { window::Run(GetParam()).run_all(); }

INSTANTIATE_TEST_SUITE_P(Window, ChordCase, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return test_name(info.param.name);
                         });

}  // namespace
}  // namespace window
