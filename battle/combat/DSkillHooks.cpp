/*
 * Keeps one global pointer to the installed hooks and falls back to a static default object, so
 * current() never returns null.
 */
#include "battle/combat/DSkillHooks.h"

namespace {
DSkillHooks* installedHooks = nullptr;
} // namespace

DSkillHooks* DSkillHooks::current() {
    static DSkillHooks defaults;
    return installedHooks ? installedHooks : &defaults;
}

void DSkillHooks::install(DSkillHooks* hooks) {
    installedHooks = hooks;
}

bool DSkillHooks::isInstalled() {
    return installedHooks != nullptr;
}
