#pragma once
// What a finished test left behind that the next test would trip over: an
// alert still open, and timers or per-frame updates still scheduled once the
// director's scenes are gone. Fixtures call expectNothingLeft() in TearDown
// (it ends the director's scenes first); the test main resets the world after
// every test either way.
//
//   void TearDown() override { worldcheck::expectNothingLeft(); }
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/actions/CCActionManager.h"
#include "engine/director/CCDirector.h"
#include "engine/director/CCScheduler.h"
#include "engine/platform/CCMessageBoxLayer.h"

namespace worldcheck {

inline std::string className(const CCObject* object) {
    const char* mangled = typeid(*object).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    std::free(readable);
    return name;
}

// One line per thing left: "an open alert [title]: message", "a timer or
// update scheduled on a <Class>".
inline std::vector<std::string> leftovers() {
    std::vector<std::string> left;
    for (unsigned int i = CCMessageBoxLayer::getShownCount(); i > 0; --i) {
        CCMessageBoxLayer* box = CCMessageBoxLayer::topBox();
        left.push_back("an open alert [" + box->getTitle() + "]: " + box->getMessage());
        box->dismiss();
    }
    CCDirector::purgeSharedDirectorScenes();
    if (CCScheduler* scheduler = CCScheduler::existingSharedScheduler())
        for (CCObject* target : scheduler->scheduledTargets())
            if (target != CCActionManager::existingSharedManager())
                left.push_back("a timer or update scheduled on a " + className(target));
    return left;
}

// Fails the running test naming each leftover.
inline void expectNothingLeft() {
    for (const std::string& thing : leftovers())
        ADD_FAILURE() << "the test left " << thing << " behind";
}

} // namespace worldcheck
