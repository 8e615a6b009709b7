// The child registry with real child processes of win32_child.exe.
#include "child_process.h"

#include <gtest/gtest.h>

#include "pv_x11.h"

#include <string>
#include <vector>

namespace {

bool is_open(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != 0;
}

// No process has this id: Windows hands out multiples of 4 far below it.
const int kNoSuchProcess = 0x3FFFFFF0;

class ChildrenTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Children a failed case left running end here; the registry keeps
    // the handles it was given.
    for (Child& c : children_) {
      if (c.watch && WaitForSingleObject(c.watch, 0) == WAIT_TIMEOUT) TerminateProcess(c.watch, 9);
      release_child(c);
    }
  }
  Child& start(const std::string& args) {
    children_.push_back(start_child(args));
    Child& c = children_.back();
    EXPECT_NE(c.process, nullptr) << "could not start win32_child.exe " << args;
    return c;
  }
  static int id(const Child& c) { return static_cast<int>(c.pid); }
  std::vector<Child> children_;
};

TEST_F(ChildrenTest, RunningChildPollsZeroThenReportsItsCodeOnce) {
  Child& c = start("hold 3");
  ASSERT_EQ(pv_win32_register_child(id(c), c.process), 0);
  int status = 77;
  EXPECT_EQ(pv_win32_child_exited(id(c), &status), 0);
  EXPECT_EQ(pv_win32_child_exited(id(c), &status), 0);
  EXPECT_EQ(status, 77) << "untouched while it runs";
  end_input(c);
  ASSERT_EQ(wait_child(c), 3);
  EXPECT_EQ(pv_win32_child_exited(id(c), &status), id(c));
  EXPECT_EQ(status, 3);
  EXPECT_FALSE(is_open(c.process)) << "the registry closed the handle it owned";
  EXPECT_EQ(pv_win32_child_exited(id(c), &status), -1) << "reported once";
}

// The status is the low 8 bits of the exit code, as a POSIX wait gives it.
// 259 is the value of STILL_ACTIVE: a child that ends with it has ended all
// the same, and is reported.
TEST_F(ChildrenTest, StatusIsTheLowByteOfTheExitCode) {
  const struct {
    unsigned code;
    int status;
  } cases[] = {{0, 0}, {3, 3}, {255, 255}, {256, 0}, {300, 44}, {259, 3}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.code);
    Child& c = start("exit " + std::to_string(k.code));
    ASSERT_EQ(wait_child(c), static_cast<long>(k.code));
    pv_win32_register_child(id(c), c.process);
    int status = -1;
    EXPECT_EQ(pv_win32_child_exited(id(c), &status), id(c));
    EXPECT_EQ(status, k.status);
    EXPECT_EQ(pv_win32_child_exited(id(c), &status), -1);
  }
  Child& c = start("exit 300");
  ASSERT_EQ(wait_child(c), 300);
  pv_win32_register_child(id(c), c.process);
  EXPECT_EQ(pv_win32_child_exited(id(c), nullptr), id(c)) << "the status is optional";
}

// Without the right to wait on it, an ended child with the code 259 cannot
// be told from a running one.
TEST_F(ChildrenTest, HandleWithoutWaitRightGoesByTheCodeAlone) {
  Child& c = start("exit 259");
  ASSERT_EQ(wait_child(c), 259);
  HANDLE query_only = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, c.pid);
  ASSERT_NE(query_only, nullptr);
  pv_win32_register_child(id(c), query_only);
  EXPECT_EQ(pv_win32_child_exited(id(c), nullptr), 0);
  pv_win32_register_child(id(c), c.process);
  EXPECT_FALSE(is_open(query_only)) << "replaced, so released";
  EXPECT_EQ(pv_win32_child_exited(id(c), nullptr), id(c));
}

TEST_F(ChildrenTest, UnregisteredIdsPollMinusOne) {
  int status = 77;
  EXPECT_EQ(pv_win32_child_exited(kNoSuchProcess, &status), -1);
  EXPECT_EQ(pv_win32_child_exited(0, &status), -1);
  EXPECT_EQ(status, 77);
}

TEST_F(ChildrenTest, RegisteringAgainKeepsOnlyTheSecondHandle) {
  Child& c = start("hold 5");
  HANDLE first = nullptr;
  DuplicateHandle(GetCurrentProcess(), c.process, GetCurrentProcess(), &first, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  ASSERT_EQ(pv_win32_register_child(id(c), first), 0);
  ASSERT_EQ(pv_win32_register_child(id(c), c.process), 0);
  EXPECT_FALSE(is_open(first)) << "the registry let go of it, so it closed it";
  EXPECT_EQ(pv_win32_register_child(id(c), c.process), 0);
  EXPECT_TRUE(is_open(c.process)) << "the same handle again stays";
  end_input(c);
  ASSERT_EQ(wait_child(c), 5);
  int status = -1;
  EXPECT_EQ(pv_win32_child_exited(id(c), &status), id(c));
  EXPECT_EQ(status, 5);
  EXPECT_FALSE(is_open(c.process));
}

TEST_F(ChildrenTest, KillingARegisteredChildReportsStatusOne) {
  Child& c = start("hold 0");
  pv_win32_register_child(id(c), c.process);
  EXPECT_EQ(pv_win32_kill_child(id(c)), 0);
  ASSERT_EQ(wait_child(c), 1);
  int status = -1;
  EXPECT_EQ(pv_win32_child_exited(id(c), &status), id(c)) << "still registered after the kill";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(pv_win32_child_exited(id(c), &status), -1) << "no longer registered";
}

TEST_F(ChildrenTest, KillingUnregisteredIds) {
  Child& c = start("hold 0");
  EXPECT_EQ(pv_win32_kill_child(id(c)), 0) << "a process that exists, found by its id";
  EXPECT_EQ(wait_child(c), 1);
  CloseHandle(c.process);
  EXPECT_EQ(pv_win32_kill_child(kNoSuchProcess), -1);
  EXPECT_EQ(pv_win32_kill_child(0), -1);
}

}  // namespace
