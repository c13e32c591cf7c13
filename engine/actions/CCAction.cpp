#include "engine/actions/CCAction.h"

#include <cmath>
#include <cstddef>
#include <functional>
#include <typeinfo>
#include <unordered_map>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCProtocols.h"

namespace {
// The shortest duration an interval action may have (2^-23 s).
constexpr float kMinimumDuration = 1.1920929e-7f;

// dynamic_cast<To*>(object), remembered per dynamic type: where the cast lands
// depends only on the object's type and on which of its CCObject parts the
// pointer holds, so each such pair walks the type tree once. A cross-cast to
// a protocol cost more than the update it serves.
template <class To> To* castByType(CCObject* object) {
    if (!object)
        return nullptr;
    struct Key {
        const std::type_info* type;
        std::ptrdiff_t from; // the CCObject part's offset in the whole object
        bool operator==(const Key& other) const { return type == other.type && from == other.from; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return std::hash<const void*>()(key.type) ^ static_cast<size_t>(key.from);
        }
    };
    // The result's offset in the whole object, or -1: the cast gives null.
    static std::unordered_map<Key, std::ptrdiff_t, KeyHash> landings;
    char* whole = static_cast<char*>(dynamic_cast<void*>(object));
    const Key key{&typeid(*object), reinterpret_cast<char*>(object) - whole};
    if (auto found = landings.find(key); found != landings.end())
        return found->second < 0 ? nullptr : reinterpret_cast<To*>(whole + found->second);
    To* cast = dynamic_cast<To*>(object);
    landings.emplace(key, cast ? reinterpret_cast<char*>(cast) - whole : -1);
    return cast;
}
} // namespace

// ---- CCAction ----

CCObject* CCAction::copyWithZone(CCZone* zone) {
    CCAction* copy =
        zone && zone->m_pCopyObject ? static_cast<CCAction*>(zone->m_pCopyObject) : new CCAction();
    copy->m_nTag = m_nTag;
    return copy;
}

void CCAction::startWithTarget(CCObject* target) {
    m_pStartTarget = m_pTarget = target;
    forgetCasts(); // a new object may sit where an old target was
}

void CCAction::stop() {
    m_pTarget = nullptr;
}

void CCAction::castTargetToNode() {
    m_nodeCastFor = m_pTarget;
    m_castNode = castByType<CCNode>(m_pTarget);
}

void CCAction::castTargetToColor() {
    m_colorCastFor = m_pTarget;
    m_castColor = castByType<CCRGBAProtocol>(m_pTarget);
}

// ---- CCFiniteTimeAction ----

CCObject* CCFiniteTimeAction::copyWithZone(CCZone* zone) {
    CCFiniteTimeAction* copy = ccActionCopyInto<CCFiniteTimeAction, CCAction>(this, zone);
    copy->m_fDuration = m_fDuration;
    return copy;
}

// ---- CCActionInterval ----

bool CCActionInterval::initWithDuration(float duration) {
    m_fDuration = duration > 0.f ? duration : kMinimumDuration;
    m_fElapsed = 0.f;
    m_bFirstTick = true;
    return true;
}

CCObject* CCActionInterval::copyWithZone(CCZone* zone) {
    CCActionInterval* copy = ccActionCopyInto<CCActionInterval, CCFiniteTimeAction>(this, zone);
    copy->initWithDuration(m_fDuration);
    return copy;
}

bool CCActionInterval::isDone() {
    return m_fElapsed >= m_fDuration;
}

void CCActionInterval::startWithTarget(CCObject* target) {
    CCFiniteTimeAction::startWithTarget(target);
    m_fElapsed = 0.f;
    m_bFirstTick = true;
}

void CCActionInterval::step(float dt) {
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_fElapsed = 0.f;
    } else {
        m_fElapsed += dt;
    }
    float progress = m_fElapsed / m_fDuration;
    // A quotient that is not a number (0/0 from a zero duration set by hand) counts as done.
    if (std::isnan(progress))
        progress = 1.f;
    update(progress < 1.f ? progress : 1.f);
}

// ---- CCActionInstant ----

CCObject* CCActionInstant::copyWithZone(CCZone* zone) {
    CCActionInstant* copy = ccActionCopyInto<CCActionInstant, CCFiniteTimeAction>(this, zone);
    return copy;
}

CCFiniteTimeAction* CCActionInstant::reverse() {
    CCFiniteTimeAction* copy = static_cast<CCFiniteTimeAction*>(this->copy());
    copy->autorelease();
    return copy;
}
