#pragma once
// The engine's object model: manual reference counting with autorelease pools.
//
// Ownership rules, once for the whole engine and game:
//  - a new object starts with a count of 1, owned by whoever made it;
//  - retain() adds an owner, release() drops one, and the object deletes itself
//    when the last owner lets go;
//  - autorelease() hands the caller's reference to the current autorelease pool,
//    which releases it when the director drains the pool after each frame;
//  - factory functions return autoreleased objects; containers and parent nodes
//    retain what they hold.
// Main thread only: counts are plain integers.
#include <cstdint>

class CCObject;
class CCNode;
class CCEvent;

// Passed to copyWithZone: the object being filled by the copy, or null when the
// class must make a fresh one.
struct CCZone {
    explicit CCZone(CCObject* object = nullptr) : m_pCopyObject(object) {}
    CCObject* m_pCopyObject;
};

class CCCopying {
public:
    virtual CCObject* copyWithZone(CCZone* zone);
};

class CCObject : public CCCopying {
public:
    CCObject();
    virtual ~CCObject();

    // Identity unless a subclass compares contents (CCString compares text).
    virtual bool isEqual(const CCObject* other);
    // Per-frame update (seconds) for scheduled targets; progress 0..1 for actions.
    virtual void update(float dt) {}

    void retain();
    void release();
    // Gives the caller's reference to the current pool; returns this.
    CCObject* autorelease();
    // copyWithZone(null): null unless the class implements copying.
    CCObject* copy();

    unsigned int retainCount() const { return m_uReference; }
    bool isManaged() const { return m_bManaged; }
    unsigned int getID() const { return m_uID; }

    // Reserved for a script binding; nothing in the game sets it.
    int m_nLuaID = 0;

private:
    friend class CCAutoreleasePool;
    unsigned int m_uID;
    unsigned int m_uReference = 1;
    bool m_bManaged = false;
};

// Callback selectors: a target (not retained) plus a member function of its class.
typedef void (CCObject::*SEL_SCHEDULE)(float);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_CallFuncO)(CCObject*);
typedef void (CCObject::*SEL_CallFunc0)(void*);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);

#define schedule_selector(_SELECTOR) (SEL_SCHEDULE)(&_SELECTOR)
#define callfunc_selector(_SELECTOR) (SEL_CallFunc)(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) (SEL_CallFuncN)(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) (SEL_CallFuncO)(&_SELECTOR)
#define callfunc0_selector(_SELECTOR) (SEL_CallFunc0)(&_SELECTOR)
#define menu_selector(_SELECTOR) (SEL_MenuHandler)(&_SELECTOR)

// Release-and-null helpers used throughout the engine.
#define CC_SAFE_RELEASE(p)                                                                                   \
    do {                                                                                                     \
        if (p)                                                                                               \
            (p)->release();                                                                                  \
    } while (0)
#define CC_SAFE_RELEASE_NULL(p)                                                                              \
    do {                                                                                                     \
        if (p) {                                                                                             \
            (p)->release();                                                                                  \
            (p) = nullptr;                                                                                   \
        }                                                                                                    \
    } while (0)
#define CC_SAFE_RETAIN(p)                                                                                    \
    do {                                                                                                     \
        if (p)                                                                                               \
            (p)->retain();                                                                                   \
    } while (0)
#define CC_SAFE_DELETE(p)                                                                                    \
    do {                                                                                                     \
        delete (p);                                                                                          \
        (p) = nullptr;                                                                                       \
    } while (0)
