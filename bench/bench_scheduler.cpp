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

// Scheduling one more per-frame update at a non-zero priority when the
// scheduler already holds N of them at spread priorities: the update goes
// after the last of its priority without walking the list.
static void BM_SchedulerInsertAtPriority(benchmark::State& state) {
    CCScheduler* scheduler = CCScheduler::sharedScheduler();
    std::vector<Ticker*> targets;
    for (int i = 0; i < state.range(0); ++i) {
        auto* t = new Ticker();
        scheduler->scheduleUpdateForTarget(t, 1 + i % 50, false);
        targets.push_back(t);
    }
    auto* probe = new Ticker();
    for (auto _ : state) {
        scheduler->scheduleUpdateForTarget(probe, 25, false);
        scheduler->unscheduleUpdateForTarget(probe);
    }
    probe->release();
    for (Ticker* t : targets) {
        scheduler->unscheduleUpdateForTarget(t);
        t->release();
    }
    CCScheduler::purgeSharedScheduler();
}
BENCHMARK(BM_SchedulerInsertAtPriority)->Arg(10000)->Arg(100000);
