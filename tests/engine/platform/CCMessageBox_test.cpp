#include "engine/platform/CCMessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/platform/CCMessageBoxLayer.h"
#include "engine/support/CCLogText.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCWorldReset.h"
#include "tests/support/LogCapture.h"

namespace {

// Without a view the message goes to the log only, whichever thread sends it;
// a worker is never held up waiting for the main thread (which here waits for
// the worker). A message is no fault: it is logged at info, a long one cut.
TEST(MessageBoxTest, WithoutAViewTheMessageIsLoggedFromAnyThread) {
    LogCapture log;
    ccMessageBox("the network is down", "Error");
    std::thread worker([] { ccMessageBox(nullptr, nullptr); });
    worker.join();
    const std::string body(1000, 'x');
    ccMessageBox(body.c_str(), "Mail");
    CCMainThreadQueue::sharedQueue()->drain();
    EXPECT_TRUE(log.contains(CCLogLevel::Info, "message box [Error]: the network is down")) << log.text();
    EXPECT_NE(log.text().find("info platform: message box []: \n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("info platform: message box [Mail]: " + ccLogText(body) + "\n"),
              std::string::npos)
        << log.text();
    EXPECT_EQ(log.count(CCLogLevel::Warning), 0u);
    EXPECT_EQ(CCMessageBoxLayer::getShownCount(), 0u);
    ccResetWorld();
}

} // namespace
