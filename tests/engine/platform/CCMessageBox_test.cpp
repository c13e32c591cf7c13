#include "engine/platform/CCMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/platform/CCMessageBoxLayer.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCWorldReset.h"
#include "tests/support/LogCapture.h"

namespace {

// Without a view the message goes to the log only, whichever thread sends it;
// a worker is never held up waiting for the main thread (which here waits for
// the worker).
TEST(MessageBoxTest, WithoutAViewTheMessageIsLoggedFromAnyThread) {
    LogCapture log;
    ccMessageBox("the network is down", "Error");
    std::thread worker([] { ccMessageBox(nullptr, nullptr); });
    worker.join();
    CCMainThreadQueue::sharedQueue()->drain();
    EXPECT_TRUE(log.contains(CCLogLevel::Warning, "message box [Error]: the network is down")) << log.text();
    EXPECT_NE(log.text().find("warning platform: message box []: \n"), std::string::npos) << log.text();
    EXPECT_EQ(CCMessageBoxLayer::getShownCount(), 0u);
    ccResetWorld();
}

} // namespace
