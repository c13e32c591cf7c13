#pragma once
// The friend acts every social screen sends: friend/add (a friend request, or
// the acceptance of one received) and friend/delete (ending a friendship,
// refusing or withdrawing a request). Both go out as a SocialCom with
// {"frduid": the other player's UID as text}.
//
// The reply reaches `delegate` with `tag` on the main thread. The returned
// request belongs to the session registry: keep the pointer only to cancel it
// (TelCom::removeRequest) before the reply, and forget it in the delegate's
// onRequestEnd. Main thread only.
#include <string>

class CurlHttp;
class CurlHttpDelegate;

CurlHttp* sendFriendAdd(const std::string& uid, CurlHttpDelegate* delegate, int tag);
CurlHttp* sendFriendDelete(const std::string& uid, CurlHttpDelegate* delegate, int tag);
