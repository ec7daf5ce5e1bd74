#pragma once
// What the kill and interrupt tests share: how many runs a case makes, the seed of its random
// points (printed, so a failing run can be repeated), and the threads and descriptors this
// process holds.
//
// CI runs each case a small number of times; `RELIABILITY_RUNS=200 ctest -L reliability` runs
// the full count (with `--timeout 3600`), and `RELIABILITY_SEED=N` repeats the random points
// of an earlier run.

#include <cstdint>
#include <map>
#include <random>
#include <string>

namespace reliability {

// RELIABILITY_RUNS when it holds a positive number, else `ciRuns`.
int RunCount(int ciRuns);

// RELIABILITY_SEED when set, else a fresh seed; printed with `what` either way.
uint64_t Seed(const std::string& what);

// Threads of this process (entries of /proc/self/task).
int ThreadCount();
// Open descriptors of this process, not counting the one used to list them.
int OpenDescriptorCount();
// What each open descriptor refers to ("3 -> socket:[123]"), for a failure message.
std::string DescribeDescriptors();

// A tally of named outcomes, printed as "what: name n, name n".
class Tally {
public:
    void Add(const std::string& outcome) { ++counts_[outcome]; }
    int Count(const std::string& outcome) const;
    std::string Text() const;

private:
    std::map<std::string, int> counts_;
};

}  // namespace reliability
