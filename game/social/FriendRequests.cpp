#include "game/social/FriendRequests.h"

#include "net/com/RequestClasses.h"
#include "net/json/JSONNode.h"
#include "net/session/TelCom.h"

namespace {

CurlHttp* sendFriendAct(const char* act, const std::string& uid, CurlHttpDelegate* delegate, int tag) {
    JSONNode params = JSONNode::object();
    params.push_back("frduid", JSONNode(uid));
    SocialCom* request = new SocialCom();
    request->act = act;
    request->tag = tag;
    request->delegate = delegate;
    request->setParams(params);
    TelCom::shared()->send(request);
    return request;
}

} // namespace

CurlHttp* sendFriendAdd(const std::string& uid, CurlHttpDelegate* delegate, int tag) {
    return sendFriendAct("friend/add", uid, delegate, tag);
}

CurlHttp* sendFriendDelete(const std::string& uid, CurlHttpDelegate* delegate, int tag) {
    return sendFriendAct("friend/delete", uid, delegate, tag);
}
