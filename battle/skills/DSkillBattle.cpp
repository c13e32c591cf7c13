#include "battle/skills/DSkillBattle.h"

#include "engine/support/CCWorldReset.h"

namespace {
DSkillBattle* g_current = nullptr;

void forgetCurrent() {
    g_current = nullptr;
}
} // namespace

DSkillBattle* DSkillBattle::current() {
    return g_current;
}

void DSkillBattle::setCurrent(DSkillBattle* battle) {
    // A test that forgets to uninstall its stand-in must not leave the next
    // test a dangling binding.
    ccRegisterWorldPurge("DSkillBattle", kCCPurgeScreens, forgetCurrent);
    g_current = battle;
}
