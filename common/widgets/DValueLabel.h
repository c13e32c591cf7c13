#pragma once
// A number label that counts: a change of value is shown as a run of small
// steps from the old value to the new one, never past the new one. The label
// kinds (a TTF label for the coin counter, a digit-picture label for battle
// numbers) share this contract and the step arithmetic of DValueCount.
//
// Durations and delays are pointers to seconds (null reads as 0); a callback
// is retained by the running count and run once, just before the count ends
// on its target. The count runs as the label's action with tag
// kDValueCountTag. Main thread only.
#include <string>

class CCCallFunc;

class DValueLabel {
public:
    static constexpr int kDValueCountTag = 1;

    virtual ~DValueLabel() = default;

    virtual void initLabel() = 0;
    // setValue(value), then countBy(delta, ...).
    virtual void setValueAndCount(int value, int delta, float* duration, CCCallFunc* callback,
                                  float* delay) = 0;
    // Ends a running count on its target, then counts by delta over duration
    // (30 steps a second, never more steps than units). A delta of 0 only
    // ends the running count.
    virtual void countBy(int delta, float* duration, CCCallFunc* callback, float* delay) = 0;
    // Stops the count and shows its target; the target becomes the base.
    virtual void finishCount() = 0;
    // Everything back to 0, text "", fully opaque.
    virtual void reset() = 0;
    // Shows value at once and makes it the base of the next count.
    virtual void setValue(int value) = 0;
    virtual void setPrefix(const char* prefix) = 0;
    // finishCount() when a count is running, else nothing.
    virtual void stopCount() = 0;
    virtual void runCount(int steps, float* stepDelay, CCCallFunc* callback, float* delay) = 0;
    virtual void countStep() = 0;
    virtual void showValue(int value) = 0;
    virtual int stepsFor(float* duration) = 0;
};

// The counting state and arithmetic every label kind shares. Step k of n
// shows base + delta * k / n truncated, worked out in whole numbers (a float lost the
// last digits of a count past 16,777,216, and summed steps drift), and a
// value past the int range is held at its end.
struct DValueCount {
    int base = 0;
    long long delta = 0;
    int steps = 1; // n, at least 1
    int done = 0;  // k
    std::string prefix;

    // int(duration / (1/30)); 0 for a null or non-positive duration.
    static int stepsFor(const float* duration);
    // Starts a count by d; the number of steps to run (0: nothing to run).
    int begin(int d, const float* duration);
    // One step forward; true with the value to show while it has not passed
    // the target.
    bool advance(int& shown);
    int target() const;
    // Base becomes v, no step done.
    void settle(int v);
};
