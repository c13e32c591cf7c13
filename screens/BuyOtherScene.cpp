#include "screens/BuyOtherScene.h"

#include "common/pages/NavigatorItem.h"
#include "net/records/PlayerRecord.h"
#include "net/resources/LocalizedStrings.h"
#include "net/session/TelCom.h"

BuyOtherScene* BuyOtherScene::create(NavigatorViewGroup* group, int kind, const JSONNode& offer) {
    auto* page = new BuyOtherScene();
    page->m_kind = kind;
    page->m_offer = offer;
    if (!page->initWithGroup(group)) {
        delete page;
        return nullptr;
    }
    page->autorelease();
    return page;
}

void BuyOtherScene::buildContent() {
    setTitle(getLocalizedString(m_kind == kStorageExpansion ? "扩大仓库" : "体力恢复").c_str());
    setScrollEnabled(false);
    const std::string lines[] = {
        m_offer.find("desc").asString(),
        getLocalizedString("价格:") + std::to_string(m_offer.find("gems").asInt()) + " " +
            getLocalizedString("Gems"),
        getLocalizedString("当前gems:") + std::to_string(getUserGems(TelCom::shared()->getUserInfo())),
    };
    for (const std::string& line : lines) {
        NavigatorItem* row = NavigatorItem::create();
        if (!row->initWithDefaultBackground(this))
            continue;
        row->addLabel(line.c_str(), 0);
        addItem(row);
    }
}
