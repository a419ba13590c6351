/*
 * Keeps one process-wide record of the first fatal load failure. A per-thread count of live
 * building scopes decides whether a noted failure is passed on to that record or dropped, while a
 * direct report counts on any thread.
 */
#include "engine/platform/GameFiles.h"

#include <atomic>
#include <mutex>

namespace Engine
{

namespace
{

struct DamageState
{
    std::mutex Mutex;
    std::atomic<bool> Damaged{false};
    std::string Reason;
};

DamageState& State()
{
    static DamageState state;
    return state;
}

// Scenes are built on the game thread; a parse on a loading thread is never a build.
thread_local int t_building = 0;

} // namespace

void GameFiles::NoteUnloadable(const std::string& what)
{
    if (t_building > 0)
    {
        ReportDamaged(what);
    }
}

void GameFiles::ReportDamaged(const std::string& what)
{
    DamageState& state = State();
    std::lock_guard lock(state.Mutex);
    // exchange returns the old flag, so later reports keep the first reason.
    if (!state.Damaged.exchange(true))
    {
        state.Reason = what;
    }
}

bool GameFiles::Damaged()
{
    return State().Damaged.load();
}

std::string GameFiles::DamageReason()
{
    DamageState& state = State();
    std::lock_guard lock(state.Mutex);
    return state.Reason;
}

void GameFiles::Reset()
{
    DamageState& state = State();
    std::lock_guard lock(state.Mutex);
    state.Damaged = false;
    state.Reason.clear();
}

GameFiles::Building::Building()
{
    // A count rather than a flag, so leaving a nested scope does not end the outer one.
    ++t_building;
}

GameFiles::Building::~Building()
{
    --t_building;
}

} // namespace Engine
