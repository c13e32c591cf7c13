#pragma once
// The friend acts every social screen sends: friend/add (a friend request, or
// the acceptance of one received) and friend/delete (ending a friendship,
// refusing or withdrawing a request), both a SocialCom with {"frduid": the
// other player's UID as text}; the lists (friend/all, friend/inviters,
// friend/invitees, without parameters), the recommendations (friend/random)
// and the search (friend/search).
//
// The reply reaches `delegate` with `tag` on the main thread. The returned
// request belongs to the session registry: keep the pointer only to cancel it
// (TelCom::removeRequest) before the reply, and forget it in the delegate's
// onRequestEnd. Main thread only.
#include <string>

class CurlHttp;
class CurlHttpDelegate;
class JSONNode;

CurlHttp* sendFriendAdd(const std::string& uid, CurlHttpDelegate* delegate, int tag);
CurlHttp* sendFriendDelete(const std::string& uid, CurlHttpDelegate* delegate, int tag);
// act: "friend/all", "friend/inviters" or "friend/invitees"; no tag.
CurlHttp* sendFriendList(const char* act, CurlHttpDelegate* delegate);
// {"lv": level, "num": 10}.
CurlHttp* sendFriendRandom(int level, CurlHttpDelegate* delegate, int tag = 0);
// The search's params ({"UID"|"nick": text, "num": n}) as given.
CurlHttp* sendFriendSearch(const JSONNode& params, CurlHttpDelegate* delegate, int tag = 0);
