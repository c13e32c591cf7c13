// The gem shop: the stamina refill and the storage expansion, each at the
// price of its "buy_item" entry in the login configuration.
#include <algorithm>

#include "tools/game-server/ActSupport.h"
#include "tools/game-server/GameWorld.h"

namespace {
// The refusals the device tells apart from success.
constexpr int kTooFewGems = -1;
constexpr int kStaminaFull = -2;
constexpr int kStorageAtMaximum = -3;
} // namespace

ActReply GameWorld::buyItem(Player& p, const JSONNode& params) {
    const std::string id = textParam(params, "id", 8);
    if (id != "0" && id != "1")
        throw BadParam{"id is neither \"0\" nor \"1\""};
    const JSONNode& offer = m_content.login.buyItem.at(id == "0" ? 0 : 1);
    const long long price = std::max<long long>(0, offer.find("gems").asInt());
    const auto refuse = [&](int status) {
        JSONNode data = JSONNode::object();
        data.push_back("userData", userData(p));
        refuseWithStatus(status, data);
    };
    const int powerMax = m_content.login.levels.powerMaxAt(p.level);
    if (id == "0" && p.power >= powerMax)
        refuse(kStaminaFull);
    if (id == "1" && p.bagMax >= p.bagMaxBuy)
        refuse(kStorageAtMaximum);
    if (p.gems < price)
        refuse(kTooFewGems);
    p.gems -= price;
    if (id == "0") {
        p.power = powerMax;
        p.powerTime = now(); // full: the regeneration period starts over when spent
    } else {
        const long long grow = offer.find("val").asInt();
        p.bagMax = static_cast<int>(std::min<long long>(p.bagMaxBuy, p.bagMax + std::max(0LL, grow)));
    }
    JSONNode data = JSONNode::object();
    data.push_back("status", JSONNode(0));
    data.push_back("userData", userData(p));
    return ActReply{0, data};
}
