// Cost of one scheduler tick with many per-frame updates and timers.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/director/CCScheduler.h"

namespace {
class Ticker : public CCObject {
public:
    void update(float dt) override { total += dt; }
    void onTimer(float dt) { total += dt; }
    float total = 0;
};
} // namespace

static void BM_SchedulerTick(benchmark::State& state) {
    CCScheduler* scheduler = CCScheduler::sharedScheduler();
    std::vector<Ticker*> targets;
    for (int i = 0; i < state.range(0); ++i) {
        auto* t = new Ticker();
        scheduler->scheduleUpdateForTarget(t, i % 3 - 1, false);
        scheduler->scheduleSelector(schedule_selector(Ticker::onTimer), t, 0.f, false);
        targets.push_back(t);
    }
    for (auto _ : state)
        scheduler->tick(1.f / 60.f);
    for (Ticker* t : targets) {
        scheduler->unscheduleAllSelectorsForTarget(t);
        t->release();
    }
    CCScheduler::purgeSharedScheduler();
}
BENCHMARK(BM_SchedulerTick)->Arg(10)->Arg(1000);
