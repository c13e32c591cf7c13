#pragma once
// A paid act (PaidAct.h) sent to the game server as a request of the act's
// class (CardCom, BuyCom, ...): its path, its params with the act's id, the
// delegate that hears the reply and the tag the delegate knows it by. Returns
// the request, sent. Main thread only.
#include "common/PaidAct.h"
#include "net/session/TelCom.h"

template <class Com> Com* sendPaidAct(const PaidAct& act, CurlHttpDelegate* delegate, int tag = 0) {
    auto* request = new Com();
    request->act = act.act();
    request->tag = tag;
    request->setParams(act.params());
    request->delegate = delegate;
    TelCom::shared()->send(request);
    return request;
}
