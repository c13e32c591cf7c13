#pragma once
// The store version check, ready for use but started nowhere by the game (the
// store platform's own check runs before the login). It asks the store's
// lookup service (GameConfig "store_lookup_host") for the application's
// latest published version and, when that is newer than the running build,
// shows the release notes in an alert whose only button opens the store page
// and ends the application.
//
// Versions compare part by part as whole numbers ("1.10" is newer than
// "1.2"); missing parts count 0 and a part's leading digits are its number.
//
// The lookup runs on a thread of its own (at most 30 s); everything else,
// the completion block included, on the main thread. The checker keeps itself
// alive while it runs and while its alert is up.
#include <functional>
#include <string>

#include "engine/support/CCObject.h"
#include "net/json/JSONNode.h"

class versionInfo {
public:
    std::string price, versionNum, description, releaseNotes, downloadURL;
    // From one entry of the lookup's "results".
    void updateWith(const JSONNode& entry);
};

class iVersion : public CCObject {
public:
    // needsUpdate: an alert was shown; error: "" or why the check failed.
    using CompletedBlock = std::function<void(bool needsUpdate, const std::string& error)>;

    static void checkForNewVersion(const std::string& appID);
    static void checkForNewVersion(const std::string& appID, CompletedBlock block);

    // Whether `store` is newer than `running`.
    static bool isNewerVersion(const std::string& running, const std::string& store);
    // The running build's version (GameConfig "bundle_version").
    static std::string getBundleVersion();
    // The lookup's address for an app id.
    static std::string getCheckURLWith(const std::string& appID);

    // The reply's text (or the error) handled on the main thread.
    void handleWithInfo(const std::string& text, const std::string& error);
    bool checkForNeedAlert() const;
    const versionInfo* getInfo() const { return m_bHasInfo ? &m_info : nullptr; }

    // The alert's button: opens the store page, then ends the application.
    void onDownload(CCObject* sender);
    // How the application ends (tests replace it); the default exits with 0.
    static void setTerminate(std::function<void()> terminate);

private:
    iVersion() = default;
    void completed(bool needsUpdate, const std::string& error);

    std::string m_appID;
    CompletedBlock m_block;
    versionInfo m_info;
    bool m_bHasInfo = false;
};
