#pragma once
// The player's stamina as the header counts it between server replies: one
// point every 600 s, counted by a tick a second. The countdown is the seconds
// left until stamina is full (-1 when full); a point arrives whenever it
// reaches a multiple of 600. The state outlives any one header, so a header
// built again continues the count (PowerClock::shared(), reset with the
// world).
//
// While stamina is below the maximum the countdown never rests below 1: a
// stalled countdown would never bring a point again. Time away is caught up by
// one point for each 600 s mark the countdown passes. Main thread only.
#include <string>

class PowerClock {
public:
    static constexpr int kSecondsPerPoint = 600;

    // The process-wide state; registers its reset with the world.
    static PowerClock& shared();

    int power = 0;
    int powerMax = 0;
    int countdown = -1;
    int creations = 0;

    // What one tick did.
    enum class Tick {
        Idle,    // full or not counting: the bar rests at 99.9 %
        Point,   // a point arrived (and stamina is still below the maximum)
        Full,    // a point arrived and stamina is now full
        Counted, // the countdown went down by one
    };

    // The first header of the process: the record's stamina as it stands,
    // the countdown from it less the seconds since the record was stamped.
    void startFirst(int recordPower, int recordMax, long long elapsed);
    // A later header or a return from the background: the points due for the
    // seconds away are added (capped at the maximum); the countdown moves by
    // them. Returns the new stamina for the record.
    int catchUp(int recordPower, int recordMax, long long elapsed);
    Tick tick();
    // A mission's cost; the countdown grows by 600 s a point (from full too).
    void spend(int n);
    // A level-up: the new maximum, full.
    void raiseMax(int delta);

    // "TIME mm:ss" until the next point.
    std::string countdownText() const { return countdownText(countdown); }
    static std::string countdownText(int countdown);
    // The timer label shows only while counting.
    bool counting() const { return countdown >= 1; }
    // power x 100 / powerMax, 99.5 above 99; 0 for a zero maximum.
    float percent() const;

private:
    void keepCounting();
};
