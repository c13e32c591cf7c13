#include "engine/platform/CCMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Without a window the message goes to the log only, whichever thread sends it;
// a worker is never held up waiting for the main thread (which here waits for
// the worker).
TEST(MessageBoxTest, WithoutAWindowTheMessageIsLoggedFromAnyThread) {
    testing::internal::CaptureStderr();
    ccMessageBox("the network is down", "Error");
    std::thread worker([] { ccMessageBox(nullptr, nullptr); });
    worker.join();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Brindle: message box [Error]: the network is down\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Brindle: message box []: \n"), std::string::npos) << log;
}

} // namespace
