#pragma once
// Device pixels per point: 1, or 2 on a high-resolution screen. The director
// decides it (CCDirector::setContentScaleFactor, enableRetinaDisplay) and
// keeps it here too, so code below the director reads it without pulling the
// director and GL into its program: the file lookup picks "-hd" files by it.
// Main thread.
class CCContentScale {
public:
    static float factor() { return s_factor; }
    // The director's to set (tests of the code below it set it here); the
    // game asks the director.
    static void setFactor(float factor) { s_factor = factor; }

private:
    static inline float s_factor = 1.f;
};
