#pragma once
// What calls the director's main loop: a display link on the screen's refresh in
// the windowed game, a test's own stepping in the headless one. The director
// tells it the interval whenever the animation starts or the interval changes
// (pause switches to 0.25 s, resume switches back).
class CCFrameDriver {
public:
    virtual ~CCFrameDriver() = default;
    virtual void setAnimationInterval(double seconds) = 0;
};
