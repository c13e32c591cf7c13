/*
 * Reads the player's figures again by sending user/setClass with the element the player already
 * has, and takes the user data and cards from its reply. One FiguresRead object serves the whole
 * process: callers queue as waiters, and a reply is applied to the user info, the header and the
 * card collection before its waiters are called. The functions at the end only forward to that
 * object, and what they report of the last read holds until the next reply or a world reset.
 */
#include "common/PlayerFigures.h"

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/Cardmanager.h"
#include "common/UserDataNotifications.h"
#include "common/header/Userinfo.h"
#include "common/pages/NewCardBadge.h"
#include "engine/support/CCLog.h"
#include "engine/support/CCNotificationCenter.h"
#include "engine/support/CCWorldReset.h"
#include "net/com/RequestClasses.h"
#include "net/json/ReplyList.h"
#include "net/json/ReplyNumber.h"
#include "net/records/PlayerRecord.h"
#include "net/session/TelCom.h"

namespace {

// The element statuses of user/setClass: set now, and set already.
constexpr long long kElementSet = 0;
constexpr long long kElementSetAlready = -2;

// A target is retained when it is queued and released once, after its call in onReply() or by
// reset(). With a null target the read is still made, but nobody is called.
struct Waiter {
    CCObject* target = nullptr; // retained
    SEL_CallFunc selector = nullptr;
};

// Reads run one after another. If A asks, then B and C while A's read runs, B and C wait in
// m_asked; A's reply moves both to m_sent under one new request, then calls A.
class FiguresRead : public CurlHttpDelegate {
public:
    static FiguresRead& shared() {
        // Kept for the process: a read may still be running when the world is
        // reset, with this as its delegate.
        static FiguresRead* read = [] {
            auto* made = new FiguresRead();
            ccRegisterWorldPurge("PlayerFigures", kCCPurgeCommon, [] { shared().reset(); });
            return made;
        }();
        return *read;
    }

    void ask(CCObject* target, SEL_CallFunc selector) {
        if (target)
            target->retain();
        m_asked.push_back(Waiter{target, selector});
        if (!m_running)
            send();
    }
    // Waits for the reads on their way and asked for, if any.
    void await(CCObject* target, SEL_CallFunc selector) {
        // With no read running m_asked is empty too, so the selector is called at once, before
        // this returns.
        if (!m_running) {
            if (target && selector)
                (target->*selector)();
            return;
        }
        if (target)
            target->retain();
        // After the read already asked for next, if any: it is sent anyway.
        (m_asked.empty() ? m_sent : m_asked).push_back(Waiter{target, selector});
    }
    bool running() const { return m_running; }
    bool applied() const { return m_applied; }
    const JSONNode& data() const { return m_data; }
    const JSONNode& newCards() const { return m_newCards; }

    void onReply(int, JSONNode& root) override {
        // Emptied before apply(), so a read that fails leaves no data or new cards from an earlier
        // one.
        m_data = JSONNode();
        m_newCards = JSONNode::array();
        m_applied = apply(root);
        // The waiters move to a local list because send() refills m_sent and a callback may itself
        // ask for another read.
        std::vector<Waiter> done = std::move(m_sent);
        m_sent.clear();
        m_running = false;
        // Those who asked while this one ran get a read of their own.
        if (!m_asked.empty())
            send();
        for (const Waiter& waiter : done) {
            if (waiter.target && waiter.selector)
                (waiter.target->*waiter.selector)();
            if (waiter.target)
                waiter.target->release();
        }
    }

private:
    void send() {
        const int element = getUserClass(TelCom::shared()->getUserInfo());
        m_sent = std::move(m_asked);
        m_asked.clear();
        if (element < 1 || element > 3) {
            CCLOGWARN("the player has no element yet: no figures to read again");
            JSONNode none;
            // Without a request, the empty root makes apply() fail, yet the waiters are still
            // called and released.
            onReply(0, none);
            return;
        }
        m_running = true;
        auto* request = new UserCom();
        request->act = "user/setClass";
        JSONNode params = JSONNode::object();
        params.push_back("class", JSONNode(element));
        request->setParams(params);
        request->delegate = this;
        TelCom::shared()->send(request);
    }

    bool apply(const JSONNode& root) {
        const JSONNode data = root.find("retData");
        // A number that is missing or does not read counts as -1, which is neither the 0 needed
        // here nor an accepted status (0 or -2).
        const long long code =
            root.isObject() ? replyInt(root.find("retCode"), "figures retCode", -1, INT_MIN, INT_MAX) : -1;
        const long long status =
            data.isObject() ? replyInt(data.find("status"), "figures status", -1, INT_MIN, INT_MAX) : -1;
        const JSONNode user = data.find("userData");
        if (code != 0 || (status != kElementSetAlready && status != kElementSet) || !user.isObject()) {
            CCLOGWARN("the player's figures could not be read again; the header keeps its own");
            return false;
        }
        TelCom::shared()->setUserInfo(user);
        TelCom::shared()->refreshUserinfo(1);
        if (Userinfo::hasSharedUserinfo())
            Userinfo::sharedUserinfo()->setLevel(getUserLevel(user));
        const JSONNode cards = data.find("userCards");
        if (cards.isArray()) {
            Cardmanager* collection = Cardmanager::sharedCardmanager();
            // The held indexes are gathered before setCards() replaces the collection. With a and
            // b held and a, b, c in the reply, only c goes to m_newCards and the badge is raised
            // by 1.
            std::set<std::string> had;
            for (CardAttributes* card : *collection->getCards())
                if (CCString* index = cardAttribute(card, "card_index"))
                    had.insert(index->str());
            int added = 0;
            // A player with no cards yet has had none taken from a lost reply.
            if (!had.empty())
                for (JSONNode card : ReplyList(cards, "figures userCards", Cardmanager::kMostCards))
                    if (!had.count(card.find("card_index").asString())) {
                        m_newCards.push_back(card);
                        ++added;
                    }
            collection->setCards(cards);
            if (added > 0)
                raiseNewCardBadge(added);
        }
        m_data = data;
        // Posted last, so listeners find the user info, the cards and m_data already replaced.
        CCNotificationCenter::sharedNotificationCenter()->postNotification(kUserDataChangedNotification);
        return true;
    }

    // Releases the waiting targets without calling them. With m_running cleared, the next ask()
    // sends at once.
    void reset() {
        for (const std::vector<Waiter>* list : {&m_asked, &m_sent})
            for (const Waiter& waiter : *list)
                if (waiter.target)
                    waiter.target->release();
        m_asked.clear();
        m_sent.clear();
        m_running = false;
        m_applied = false;
        m_data = JSONNode();
        m_newCards = JSONNode::array();
    }

    bool m_running = false;
    bool m_applied = false;
    JSONNode m_data;                         // the last read applied, its "retData"
    JSONNode m_newCards = JSONNode::array(); // its cards the collection lacked
    std::vector<Waiter> m_asked;             // for the next read
    std::vector<Waiter> m_sent;              // for the read on its way
};

} // namespace

// A read already on its way is not enough, as its answer may be older than what the caller just
// did: another follows it.
void PlayerFigures::readAgain(CCObject* target, SEL_CallFunc selector) {
    FiguresRead::shared().ask(target, selector);
}

void PlayerFigures::whenRead(CCObject* target, SEL_CallFunc selector) {
    FiguresRead::shared().await(target, selector);
}

bool PlayerFigures::lastReadApplied() {
    return FiguresRead::shared().applied();
}

JSONNode PlayerFigures::lastReadData() {
    return FiguresRead::shared().data();
}

JSONNode PlayerFigures::lastReadNewCards() {
    return FiguresRead::shared().newCards();
}

bool PlayerFigures::isReading() {
    return FiguresRead::shared().running();
}
