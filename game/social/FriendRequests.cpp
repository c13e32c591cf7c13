/*
 * Builds the friend requests and hands them to the session. The public functions differ in act and
 * parameters: add and delete go through sendFriendAct, which wraps the UID, while the lists,
 * recommendations and search go straight to sendSocial. There the request is filled in completely
 * and then sent, and its pointer goes back to the caller as a handle for cancelling.
 */
#include "game/social/FriendRequests.h"

#include "net/com/RequestClasses.h"
#include "net/json/JSONNode.h"
#include "net/session/TelCom.h"

namespace {

CurlHttp* sendSocial(const char* act, const JSONNode* params, CurlHttpDelegate* delegate, int tag) {
    SocialCom* request = new SocialCom();
    request->act = act;
    request->tag = tag;
    request->delegate = delegate;
    // Null params mean an act without parameters, as sendFriendList passes; setParams is then not
    // called at all.
    if (params)
        request->setParams(*params);
    TelCom::shared()->send(request);
    return request;
}

CurlHttp* sendFriendAct(const char* act, const std::string& uid, CurlHttpDelegate* delegate, int tag) {
    JSONNode params = JSONNode::object();
    params.push_back("frduid", JSONNode(uid));
    return sendSocial(act, &params, delegate, tag);
}

} // namespace

CurlHttp* sendFriendAdd(const std::string& uid, CurlHttpDelegate* delegate, int tag) {
    return sendFriendAct("friend/add", uid, delegate, tag);
}

CurlHttp* sendFriendDelete(const std::string& uid, CurlHttpDelegate* delegate, int tag) {
    return sendFriendAct("friend/delete", uid, delegate, tag);
}

CurlHttp* sendFriendList(const char* act, CurlHttpDelegate* delegate) {
    return sendSocial(act, nullptr, delegate, 0);
}

CurlHttp* sendFriendRandom(int level, CurlHttpDelegate* delegate, int tag) {
    JSONNode params = JSONNode::object();
    params.push_back("lv", JSONNode(level));
    params.push_back("num", JSONNode(10));
    return sendSocial("friend/random", &params, delegate, tag);
}

CurlHttp* sendFriendSearch(const JSONNode& params, CurlHttpDelegate* delegate, int tag) {
    return sendSocial("friend/search", &params, delegate, tag);
}
