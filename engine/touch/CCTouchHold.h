#pragma once
// One owner's hold on touch dispatch. Whatever keeps the game deaf for a
// while (a scene transition, the waiting indicator, the summon animation's
// reveal) owns a hold and takes it for that time; the dispatcher delivers
// touches only while no hold is taken. Holds count, so the owner that finishes
// first never turns touches back on under another that still needs them off.
//
// take() on a taken hold and release() on a free one do nothing: an owner
// gives back only its own hold, once. The world reset frees every hold; a hold
// taken before the reset is free afterwards and its release does nothing.
// Destroying a hold releases it. Main thread only.
class CCTouchHold {
public:
    CCTouchHold() = default;
    ~CCTouchHold() { release(); }
    CCTouchHold(const CCTouchHold&) = delete;
    CCTouchHold& operator=(const CCTouchHold&) = delete;

    void take();
    void release();
    bool isTaken() const;

private:
    // The dispatcher's hold generation when taken; 0 while free.
    unsigned m_uGeneration = 0;
};
