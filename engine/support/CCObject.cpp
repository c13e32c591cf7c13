#include "engine/support/CCObject.h"

#include "engine/support/CCAutoreleasePool.h"

namespace {
// Ids are never reused; the first object made in the process gets 1.
unsigned int g_lastObjectID = 0;
} // namespace

CCObject* CCCopying::copyWithZone(CCZone*) {
    return nullptr;
}

CCObject::CCObject() : m_uID(++g_lastObjectID) {}

CCObject::~CCObject() {
    // An object released to zero while still listed in the current pool takes
    // itself out, so the drain never touches a destroyed object.
    if (m_bManaged)
        CCPoolManager::sharedPoolManager()->removeObject(this);
}

bool CCObject::isEqual(const CCObject* other) {
    return this == other;
}

void CCObject::retain() {
    ++m_uReference;
}

void CCObject::release() {
    if (--m_uReference == 0)
        delete this;
}

CCObject* CCObject::autorelease() {
    CCPoolManager::sharedPoolManager()->addObject(this);
    m_bManaged = true;
    return this;
}

CCObject* CCObject::copy() {
    return copyWithZone(nullptr);
}
