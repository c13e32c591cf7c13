#pragma once
// The registry of objects that want the back and menu keys. The platform has
// no such keys and nothing dispatches them; what shows is that a registered
// delegate is retained until it is removed (a layer with keypad input stays
// alive while it runs). The same delegate added twice is registered twice.
// With no key delivery there is never a dispatch in progress, so additions and
// removals take effect at once. Main thread only.
#include "engine/support/CCMutableArray.h"
#include "engine/support/CCObject.h"

class CCKeypadDelegate;
class CCKeypadHandler;

class CCKeypadDispatcher : public CCObject {
public:
    // Made on first use with no handlers.
    static CCKeypadDispatcher* sharedDispatcher();
    // Releases the dispatcher and every registration; the next use makes a new one.
    static void purgeSharedDispatcher();
    ~CCKeypadDispatcher() override;

    // Null is ignored.
    void addDelegate(CCKeypadDelegate* delegate);
    // Removes the first registration of the delegate; nothing when there is none.
    void removeDelegate(CCKeypadDelegate* delegate);

    unsigned int getHandlerCount() const { return m_pDelegates->count(); }

private:
    CCKeypadDispatcher();

    // In registration order.
    CCMutableArray<CCKeypadHandler*>* m_pDelegates;
};
