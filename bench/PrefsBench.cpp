// The preferences store as the game thread meets it: what a write costs the frame, with the file free and with
// another process holding its write lock (the writer thread waits, the frame does not), and what a committed claim
// costs on disk.
#include "engine/platform/Prefs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace
{

std::filesystem::path BenchDir(const char* name)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     (std::string("brindlemoss-bench-") + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

// One write as the game makes it, on the game thread; Arg 1: the file is locked by another connection meanwhile.
void BM_SetOnTheGameThread(benchmark::State& state)
{
    const bool locked = state.range(0) == 1;
    const auto dir = BenchDir(locked ? "locked" : "free");
    {
        auto store = Engine::PreferencesStore::Open(dir);
        sqlite3* other = nullptr;
        if (locked)
        {
            sqlite3_open((dir / "prefs.sqlite3").c_str(), &other);
            sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        }
        int value = 0;
        for (auto _ : state)
        {
            store->SetInt("coins", ++value);
        }
        state.counters["saving_off"] = store->SavingOff() ? 1 : 0;
        if (other)
        {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }
    }
    std::filesystem::remove_all(dir);
}

// A claim (coins, day, time of the reward) as one group, waited for until it is on disk with its checkpoint.
void BM_ClaimCommittedToDisk(benchmark::State& state)
{
    const auto dir = BenchDir("claim");
    {
        auto store = Engine::PreferencesStore::Open(dir);
        int day = 0;
        for (auto _ : state)
        {
            {
                auto claim = store->BeginTransaction();
                store->SetInt("coins", ++day * 100);
                store->SetInt("cday", day);
                store->SetString("lreward", "1/5/2027 11:59:50 PM");
            }
            store->Flush();
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace

BENCHMARK(BM_SetOnTheGameThread)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClaimCommittedToDisk)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
