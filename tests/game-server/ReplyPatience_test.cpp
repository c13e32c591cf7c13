// How long a reply's client may take none of it: a grace from the reply's
// start, and each byte it is seen to take buys it time at the slowest rate
// served, so that clients whose taking is seen in steps, who read in bursts,
// or whose network drops for a while are never cut while they keep to that
// rate, and one that takes nothing is, once the grace is over.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/fixture-server/ReplyPatience.h"

namespace {

using PatienceClock = ReplyPatience::Clock;

// A client's taking as the server sees it: at each second given, the bytes
// taken since the look before. The first moment the client is past its time
// (seconds from the reply's start), or nothing when it never is up to its
// last taking; `until` is then when it is cut, taking nothing more.
struct PatienceOutcome {
    std::optional<double> cutBefore;
    double cutAfter = 0;
};

PatienceOutcome followTaking(const std::vector<std::pair<double, size_t>>& taking) {
    const PatienceClock::time_point start{};
    const auto at = [start](double secs) {
        return start +
               std::chrono::duration_cast<PatienceClock::duration>(std::chrono::duration<double>(secs));
    };
    const auto since = [start](PatienceClock::time_point when) {
        return std::chrono::duration<double>(when - start).count();
    };
    ReplyPatience patience;
    patience.begin(start);
    PatienceOutcome outcome;
    for (const auto& [secs, bytes] : taking) {
        if (at(secs) > patience.deadline() && !outcome.cutBefore)
            outcome.cutBefore = since(patience.deadline());
        patience.took(bytes, at(secs));
    }
    outcome.cutAfter = since(patience.deadline());
    return outcome;
}

// `bytes` taken every `every` seconds from `from` on, `times` times.
std::vector<std::pair<double, size_t>> takingSteps(double from, double every, size_t bytes, int times) {
    std::vector<std::pair<double, size_t>> taking;
    for (int i = 0; i < times; ++i)
        taking.emplace_back(from + every * i, bytes);
    return taking;
}

std::vector<std::pair<double, size_t>> takingThen(std::vector<std::pair<double, size_t>> a,
                                                  const std::vector<std::pair<double, size_t>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A client that takes nothing keeps its connection for the whole grace
// (60 s), however early in the reply it stalls; each byte taken then buys
// time at the slowest rate served, so one that keeps to that rate is never
// cut however its taking comes, and one slower than it is cut some time after
// the grace.
TEST(ReplyPatienceTest, AStallWithinTheGraceGoesOnAndEachByteTakenBuysTimeAtTheSlowestRate) {
    const size_t window = 128u << 10; // what a client's system takes in at once
    const size_t small = 4096;        // what a small receive buffer takes in
    const struct {
        const char* what;
        std::vector<std::pair<double, size_t>> taking;
        std::optional<double> cutBefore;
        double cutAfter;
    } cases[] = {
        {"nothing taken", {}, std::nullopt, 60},
        {"nothing but what its system took in at first", {{0.01, window}}, std::nullopt, 92},
        {"a little, late", {{1, small}}, std::nullopt, 61},
        {"a stall of 40 s right after the head, then 64 KB a second",
         takingThen({{0.01, small}}, takingSteps(41, 1, 64u << 10, 20)), std::nullopt, 180},
        {"a stall of 59 s after a second at 64 KB a second",
         takingThen(takingSteps(0.5, 0.5, 32u << 10, 2), takingSteps(60, 1, 64u << 10, 5)), std::nullopt,
         156},
        {"a stall past the grace", {{0.01, small}, {62, window}}, 61, 94},
        {"a steady 8 KB a second, seen every 16 s",
         takingThen({{0.01, window}}, takingSteps(16, 16, window, 40)), std::nullopt, 760},
        {"a steady 5 KB a second, seen every 26 s",
         takingThen({{0.01, window}}, takingSteps(26, 26, window, 20)), std::nullopt, 640},
        {"2 KB a second, below the slowest rate",
         takingThen({{0.01, window}}, takingSteps(64, 64, window, 3)), 124, 224},
        {"a byte every 59 s", takingSteps(59, 59, 1, 10), 60, 590},
        // curl --limit-rate 8k reads 800 KB at once and waits 100 s, its
        // system having taken more meanwhile.
        {"bursts with long pauses",
         {{0.01, 2u << 20}, {64, 900u << 10}, {165, 900u << 10}, {270, 800u << 10}},
         std::nullopt,
         390},
        {"a burst seen in many looks", takingSteps(0, 0.1, 90u << 10, 10), std::nullopt, 120.9},
        {"much at once, then nothing", {{0.5, 1u << 30}}, std::nullopt, 120.5},
        {"taking stops after a steady while",
         takingThen(takingThen({{0.01, window}}, takingSteps(16, 16, window, 5)), {{100, 0}}), std::nullopt,
         200},
    };
    for (const auto& c : cases) {
        const PatienceOutcome outcome = followTaking(c.taking);
        EXPECT_EQ(outcome.cutBefore.has_value(), c.cutBefore.has_value()) << c.what;
        if (outcome.cutBefore && c.cutBefore) {
            EXPECT_NEAR(*outcome.cutBefore, *c.cutBefore, 0.01) << c.what;
        }
        EXPECT_NEAR(outcome.cutAfter, c.cutAfter, 0.01) << c.what;
    }
}

// A server given a shorter grace (a test's) cuts a client that takes nothing
// that much sooner, and never gives more than the most ahead.
TEST(ReplyPatienceTest, TheGraceIsTheServersOwn) {
    const PatienceClock::time_point start{};
    for (const auto& [grace, cut] :
         {std::pair{std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)},
          std::pair{std::chrono::milliseconds(600000), ReplyPatience::kMost}}) {
        ReplyPatience patience;
        patience.begin(start, grace);
        EXPECT_EQ(patience.deadline() - start, cut) << grace.count();
    }
}

} // namespace
