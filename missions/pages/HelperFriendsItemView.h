#pragma once
// HelperFriendsItemView: the helper who joined a finished task, as a row of
// the result screen: the leader card's element background, its picture (a
// tap opens the card's detail over the owner page), level, nickname, attack,
// recovery and when the helper last logged in.
//
// The helper record is read only while the row is built; the caller may drop
// it afterwards (a tap uses the picture's own card dictionary).
//
// Ownership: the owner page is not retained. Main thread only.
#include "engine/layers/CCLayer.h"
#include "net/json/JSONNode.h"

class NavigatorView;
class SocialDataItem;

class HelperFriendsItemView : public CCLayer {
public:
    // The row of the helper record (autoreleased); the caller places and adds it.
    static HelperFriendsItemView* create(SocialDataItem* helper, NavigatorView* ownerPage);

    virtual NavigatorView* getOwnerPage() { return m_ownerPage; }
    virtual void setOwnerPage(NavigatorView* page) { m_ownerPage = page; }

    // The leader card's picture was tapped.
    void onCardTapped(CCObject* picture);

private:
    HelperFriendsItemView() = default;
    void addBackground(const JSONNode& record);
    void build(const JSONNode& record);

    NavigatorView* m_ownerPage = nullptr;
};
