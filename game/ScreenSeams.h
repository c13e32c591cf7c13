#pragma once
// The seams between the screen folders. missions/, battle/, cards/, screens/
// and social/ never include each other: where one opens a page another owns
// (the purchase offer, the settings page, the warehouse-full page, a won
// card's detail) or needs the battle's own part of the tutorial, it asks these
// hooks, which the application fills at launch with the owners' factories
// (installGameLayerHooks, app/wiring). A hook not filled makes nothing: the
// answer is null or false and the request is logged.
//
// The world reset empties them (tests fill them again through the wiring).
// Main thread only.
#include <functional>
#include <string>

class CCCallFunc;
class CCNode;
class CCScene;
class CarddetialinfoDelegate;
class CurlHttpDelegate;
class JSONNode;
class NavigatorView;
class NavigatorViewGroup;

// The purchase offers other folders open.
constexpr int kOfferStaminaRefill = 10;
constexpr int kOfferStorageExpansion = 11;

struct ScreenSeams {
    // screens/: the purchase offer of a kind (kOffer...) from the login
    // configuration over the group's stack, not pushed yet; null when the
    // configuration holds no such offer.
    std::function<NavigatorView*(NavigatorViewGroup* group, int kind)> buyOfferPage;
    // screens/: the gems that offer costs, as its page names them; 0 when the
    // configuration names none.
    std::function<int(int kind)> buyOfferPrice;
    // screens/: the settings page, not pushed yet.
    std::function<NavigatorView*(NavigatorViewGroup* group)> settingsPage;
    // cards/: the warehouse-full page, not pushed yet.
    std::function<NavigatorView*(NavigatorViewGroup* group)> warehouseFullPage;
    // cards/: the detail view of a card just won (by its card id) over the
    // page, shown; the delegate (not retained) hears it close. False when it
    // could not be made.
    std::function<bool(int cardId, NavigatorView* page, CarddetialinfoDelegate* delegate)> showWonCardDetail;
    // social/: the gift box, the player's own message board and the social
    // hub, each a page not pushed yet.
    std::function<NavigatorView*(NavigatorViewGroup* group)> giftBoxPage;
    std::function<NavigatorView*(NavigatorViewGroup* group)> messageBoardPage;
    std::function<NavigatorView*(NavigatorViewGroup* group)> socialHubPage;
    // cards/: the overview of another player's leader card (a card record)
    // over the page, titled with the player's nickname, its action button
    // "留言" running onMessage; shown. False when it could not be made.
    std::function<bool(NavigatorView* page, const JSONNode& card, const std::string& nickname,
                       CCCallFunc* onMessage)>
        showMessageCardOverview;
    // battle/: the battle's side of the tutorial made sure of (it observes
    // the steps while the tutorial runs).
    std::function<void()> prepareBattleLesson;
    // cards/: the price of one summon of a draw type (the summon
    // configuration); 0 when it names none.
    std::function<int(int drawType)> summonPrice;
    // The menu tab's pages: cards/ the card catalogue; social/ the referrer
    // page, whose request's reply goes to receiver (not retained); each not
    // pushed yet. app/: a new scene holding the start screen (the player stays
    // known on the device).
    std::function<NavigatorView*(NavigatorViewGroup* group)> cardCataloguePage;
    std::function<NavigatorView*(NavigatorViewGroup* group, CurlHttpDelegate* receiver)> referrerPage;
    std::function<CCScene*()> startScreenScene;
    // social/: the invitation bar (mail and SMS) under the profile's panel.
    std::function<CCNode*()> invitationBar;
};

// The installed seams (empty until the application fills them).
ScreenSeams& screenSeams();

// The answers, logged and empty while a seam is not filled.
NavigatorView* seamBuyOfferPage(NavigatorViewGroup* group, int kind);
int seamBuyOfferPrice(int kind);
NavigatorView* seamSettingsPage(NavigatorViewGroup* group);
NavigatorView* seamWarehouseFullPage(NavigatorViewGroup* group);
NavigatorView* seamGiftBoxPage(NavigatorViewGroup* group);
NavigatorView* seamMessageBoardPage(NavigatorViewGroup* group);
NavigatorView* seamSocialHubPage(NavigatorViewGroup* group);
bool seamShowWonCardDetail(int cardId, NavigatorView* page, CarddetialinfoDelegate* delegate);
void seamPrepareBattleLesson();
bool seamShowMessageCardOverview(NavigatorView* page, const JSONNode& card, const std::string& nickname,
                                 CCCallFunc* onMessage);
int seamSummonPrice(int drawType);
NavigatorView* seamCardCataloguePage(NavigatorViewGroup* group);
NavigatorView* seamReferrerPage(NavigatorViewGroup* group, CurlHttpDelegate* receiver);
CCScene* seamStartScreenScene();
CCNode* seamInvitationBar();
