/*
 * Asks the store's lookup service for an app's published version and offers the download when it
 * is newer than the running build. checkForNewVersion makes a checker and fetches the reply on a
 * detached thread, then posts the text to the main thread. There handleWithInfo parses it, fills
 * the version record, compares the versions, shows the alert if needed and tells the completion
 * block. The alert's button comes back to onDownload, which opens the page and runs the
 * replaceable end hook.
 */
#include "app/shell/iVersion.h"

#include <cstdlib>
#include <thread>

#include "net/json/ReplyList.h"
#include "services/PlatformServices.h"
#include "common/popups/CPAlert.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCMainThreadQueue.h"
#include "engine/support/CCUserSettings.h"
#include "net/config/GameConfig.h"
#include "net/http/CurlHttp.h"

namespace {

// The settings are written first because std::exit does not return.
void exitGame() {
    CCUserSettings::writeBeforeExit();
    std::exit(0);
}

// A function-local static is built at its first use, so the hook holds the default before
// setTerminate is ever called.
std::function<void()>& terminateHook() {
    static std::function<void()> hook = exitGame;
    return hook;
}

// A string is returned as it is, another value such as a number as its JSON text; a missing or
// null member gives "".
std::string textOf(const JSONNode& entry, const char* name) {
    const JSONNode value = entry.find(name);
    return value.isString() ? value.asString() : (value.exists() && !value.isNull() ? value.write() : "");
}

// The next dotted part's number; the position moves past it.
long long nextPart(const std::string& version, size_t* at) {
    long long number = 0;
    size_t i = *at;
    // Digits are taken only while the number is below 1000000000, so it cannot overflow; the next
    // loop skips the rest.
    while (i < version.size() && version[i] >= '0' && version[i] <= '9' && number < 1000000000)
        number = number * 10 + (version[i++] - '0');
    while (i < version.size() && version[i] != '.')
        ++i; // whatever follows the digits ("3b") does not count
    *at = i < version.size() ? i + 1 : i;
    // At the end of the text the position stays there and later calls give 0, so "1.2" equals
    // "1.2.0".
    return number;
}

} // namespace

void versionInfo::updateWith(const JSONNode& entry) {
    price = textOf(entry, "price");
    versionNum = textOf(entry, "version");
    description = textOf(entry, "description");
    releaseNotes = textOf(entry, "releaseNotes");
    downloadURL = textOf(entry, "trackViewUrl");
}

// Runs until both texts are used up and decides at the first differing part. For "1.2" against
// "1.10" the parts 1 and 1 tie, then 2 against 10 gives true.
bool iVersion::isNewerVersion(const std::string& running, const std::string& store) {
    size_t a = 0, b = 0;
    while (a < running.size() || b < store.size()) {
        const long long mine = nextPart(running, &a);
        const long long theirs = nextPart(store, &b);
        if (mine != theirs)
            return theirs > mine;
    }
    return false;
}

std::string iVersion::getBundleVersion() {
    // The leading :: picks the global function; without it the method would call itself.
    return ::getBundleVersion();
}

std::string iVersion::getCheckURLWith(const std::string& appID) {
    return "http://" + GameConfig::shared().get("store_lookup_host") + "/cn/lookup?id=" + appID;
}

void iVersion::checkForNewVersion(const std::string& appID) {
    checkForNewVersion(appID, nullptr);
}

void iVersion::checkForNewVersion(const std::string& appID, CompletedBlock block) {
    auto* checker = new iVersion(); // the running check's own reference
    checker->m_appID = appID;
    checker->m_block = std::move(block);
    const std::string url = getCheckURLWith(appID);
    std::thread([checker, url] {
        auto* request = new CurlHttp(url, false, "GET", "", {}, nullptr);
        request->connectTimeoutMs = 30000;
        request->totalTimeoutMs = 30000;
        const std::string text = request->request(); // deletes the request
        // An empty reply is the one sign of failure here, so it is reported as "time out" whatever
        // the cause.
        const std::string error = text.empty() ? "time out" : "";
        CCMainThreadQueue::sharedQueue()->post([checker, text, error] {
            checker->handleWithInfo(text, error);
            checker->release();
        });
    }).detach();
}

// Each way out calls completed once, so the block hears of failures too.
void iVersion::handleWithInfo(const std::string& text, const std::string& error) {
    if (!error.empty()) {
        completed(false, error);
        return;
    }
    CCLOGINFO("version check: %s", text.c_str());
    m_bHasInfo = false;
    std::optional<JSONNode> root = JSONNode::parse(text);
    if (!root || !root->isObject()) {
        CCLOGERROR("version check: the lookup's reply is no JSON object");
        completed(false, "the lookup's reply is no JSON object");
        return;
    }
    const JSONNode results = root->find("results");
    // The last result is the app's; nothing else of the list is read.
    const size_t held = results.isArray() ? heldReplyEntries(results) : 0;
    if (held > 0) {
        const JSONNode last = results.at(held - 1);
        // An object with fewer than two members is not taken as a result; the check then ends
        // without an update or an error.
        if (last.isObject() && heldReplyEntries(last) > 1) {
            m_info.updateWith(last);
            m_bHasInfo = true;
        }
    }
    const bool needsUpdate = checkForNeedAlert();
    if (needsUpdate) {
        CPAlert* alert =
            CPAlert::create(m_info.releaseNotes.c_str(), getLocalizedString("有新版本可以下载了").c_str(),
                            CPAlert::kOneButton);
        alert->setTarget(this, menu_selector(iVersion::onDownload)); // keeps the checker while it shows
        alert->show();
    }
    completed(needsUpdate, "");
}

bool iVersion::checkForNeedAlert() const {
    return m_bHasInfo && isNewerVersion(getBundleVersion(), m_info.versionNum);
}

void iVersion::completed(bool needsUpdate, const std::string& error) {
    if (m_block)
        m_block(needsUpdate, error);
}

void iVersion::onDownload(CCObject*) {
    // The page is opened before the hook runs, as the default hook never returns.
    openUrl(m_info.downloadURL);
    terminateHook()();
}

void iVersion::setTerminate(std::function<void()> terminate) {
    // An empty function puts the default exit back.
    terminateHook() = terminate ? std::move(terminate) : exitGame;
}
