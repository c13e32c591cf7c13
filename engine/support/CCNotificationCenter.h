#pragma once
// Named events between objects that do not hold each other. Observers do not
// keep their targets alive: an object must remove its observers before it dies.
// Main thread only.
#include <string>

#include "engine/support/CCObject.h"

class CCArray;

class CCNotificationObserver : public CCObject {
public:
    CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* object);

    virtual CCObject* getTarget() const { return m_target; }
    virtual SEL_CallFuncO getSelector() const { return m_selector; }
    virtual const char* getName() const { return m_name.c_str(); }
    virtual CCObject* getObject() const { return m_object; }

    // target->selector(object) when there is a target.
    void performSelector(CCObject* object);

private:
    friend class CCNotificationCenter;
    CCObject* m_target;
    SEL_CallFuncO m_selector;
    std::string m_name;
    CCObject* m_object;     // stored, never compared or passed
    bool m_removed = false; // taken out of its centre: a post under way skips it
};

class CCNotificationCenter : public CCObject {
public:
    static CCNotificationCenter* sharedNotificationCenter();
    // Releases the centre and every observer; the next use makes a new one.
    static void purgeNotificationCenter();

    ~CCNotificationCenter() override;

    // Nothing happens when target already observes name (whatever the selector).
    void addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* object);
    // Removes the first observer with that target and name.
    void removeObserver(CCObject* target, const char* name);
    // Calls every observer of name, in registration order, with object.
    void postNotification(const char* name, CCObject* object);
    void postNotification(const char* name) { postNotification(name, nullptr); }

    unsigned int observerCount() const;

private:
    CCNotificationCenter();
    CCArray* m_observers;
};
