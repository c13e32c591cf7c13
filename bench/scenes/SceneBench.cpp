/*
 * Holds the benchmark's rows in one vector, which registration appends to and sceneBenchRows lends
 * out as a pointer with a count.
 */
#include "bench/scenes/SceneBench.h"

#include <vector>

namespace {

std::vector<SceneBenchRow>& rows() {
    // Built on first use, because rows register during static initialisation, whose order across
    // source files is not fixed.
    static std::vector<SceneBenchRow> registered;
    return registered;
}

} // namespace

const SceneBenchRow* sceneBenchRows(int* count) {
    *count = static_cast<int>(rows().size());
    // The pointer holds only until the next registration, as push_back may move the rows.
    return rows().data();
}

bool registerSceneBench(const char* name, SceneBenchBuild build) {
    rows().push_back({name, build});
    return true;
}
