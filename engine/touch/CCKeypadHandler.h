#pragma once
// One registration with the keypad dispatcher. Retains its delegate (through
// the delegate's CCObject side) until the handler is destroyed.
#include "engine/support/CCObject.h"

class CCKeypadDelegate;

class CCKeypadHandler : public CCObject {
public:
    // Autoreleased; null for a delegate that is not a CCObject.
    static CCKeypadHandler* handlerWithDelegate(CCKeypadDelegate* delegate);
    ~CCKeypadHandler() override;

    virtual bool initWithDelegate(CCKeypadDelegate* delegate);
    CCKeypadDelegate* getDelegate() const { return m_pDelegate; }

private:
    CCKeypadDelegate* m_pDelegate = nullptr;
};
