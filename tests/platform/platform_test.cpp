// The operating-system layer: threads get the stack they ask for, the executable finds itself.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/system.h"
#include "platform/thread.h"
#include "support/engine_process.h"

namespace {

// More stack than a thread gets by default on Linux (8 MiB) or Windows (1 MiB), in frames the
// compiler cannot fold away.
constexpr int DEEP_FRAMES = 3000;
constexpr std::size_t FRAME_BYTES = 4096;
constexpr std::size_t DEEP_STACK_BYTES = std::size_t{64} << 20;

int descend(int depth) {
  volatile char frame[FRAME_BYTES];
  frame[depth % FRAME_BYTES] = static_cast<char>(depth);
  if (depth == 0) return frame[0];
  return descend(depth - 1) + frame[depth % FRAME_BYTES] - static_cast<char>(depth) + 1;
}

TEST(StackThread, RunsItsBodyOnAStackOfTheGivenSize) {
  int reached = -1;
  StackThread deep([&reached] { reached = descend(DEEP_FRAMES); }, DEEP_STACK_BYTES);
  ASSERT_TRUE(deep.started());
  deep.join();
  EXPECT_EQ(reached, DEEP_FRAMES);

  // Moved handles keep the thread; a detached one runs on its own.
  std::atomic<bool> ran{false};
  StackThread moved = StackThread([&ran] { ran = true; }, HELPER_STACK_BYTES);
  StackThread target;
  target = std::move(moved);
  EXPECT_FALSE(moved.started());
  target.join();
  EXPECT_TRUE(ran.load());

  std::atomic<bool> detachedRan{false};
  ASSERT_TRUE(startDetachedThread([&detachedRan] { detachedRan = true; }, HELPER_STACK_BYTES));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!detachedRan.load() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(detachedRan.load());
}

TEST(System, ExecutablePathAndFileOpening) {
  const std::filesystem::path self = executablePath();
  EXPECT_EQ(self.filename(), "test_platform");
  EXPECT_TRUE(std::filesystem::exists(self));

  TempDir dir;
  std::FILE* file = openForReading(dir.write("text.txt", "1\r\n2\n"));
  ASSERT_NE(file, nullptr);
  char bytes[8] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 5u);  // read as it is: CR kept
  std::fclose(file);
  EXPECT_EQ(openForReading(dir.file("missing.txt")), nullptr);
}

}  // namespace
