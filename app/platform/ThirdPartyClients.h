#pragma once
// Local stand-ins for the outside parties' clients the game starts at launch:
// analytics and crash reports. Each is started once with its key (a build
// setting: a secret, kept and never logged); a second start is ignored. They
// record nothing and send nothing.
#include <string>

// False (logged, key not named) when the key is empty.
bool startAnalyticsClient(const std::string& key);
bool startCrashReportClient(const std::string& key, bool automaticEnvironment);
bool isAnalyticsClientStarted();
bool isCrashReportClientStarted();
