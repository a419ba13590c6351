/*
 * Runs the copter from level start to its removal: Start remembers where dropped cubes belong and
 * builds a stock of them, CopterTrigger calls LaunchCopter, and the StartSpawn, PauseSpawn and
 * StopSpawn events then switch dropping on and off and end the flight. Update does the dropping,
 * taking each cube from NextCube. The launch moves the assembly to another parent, so Start has to
 * store the assembly's first parent in parentForCubes beforehand. SpawnStarted gates Update, while
 * _launched lets only one launch take effect.
 */
#include "game/mechanics/CopterController.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Time.h"

#include "game/core/GameManager.h"
#include "game/mechanics/CollectibleController.h"

#include <algorithm>

namespace Brindlemoss::Casual::Ball
{

using SDK::GameManager;

void CopterController::Reflect(Engine::TypeBuilder<CopterController>& t)
{
    t.Field("CopterAnimator", &CopterController::CopterAnimator)
        .Field("CubeForSpawn", &CopterController::CubeForSpawn)
        .Field("PositionForSpawn", &CopterController::PositionForSpawn)
        .Field("RandomPath", &CopterController::RandomPath)
        .Field("SpecifiedPath", &CopterController::SpecifiedPath)
        .Field("PathesStateNames", &CopterController::PathesStateNames)
        .Field("PathesExcludedFromRandom", &CopterController::PathesExcludedFromRandom)
        .Field("DelayBetweenCubeSpawns", &CopterController::DelayBetweenCubeSpawns)
        .Field("DestroyDelay", &CopterController::DestroyDelay)
        .Event("StartSpawn", &CopterController::StartSpawn)
        .Event("PauseSpawn", &CopterController::PauseSpawn)
        .Event("StopSpawn", &CopterController::StopSpawn);
}

// Reparenting and destroying act on this object, not on the controller's own, so that the trigger
// and everything else beside the copter goes along. It is null when the controller has no parent,
// and callers then skip the step.
Engine::GameObject* CopterController::Assembly() const
{
    return GetGameObject().Parent();
}

std::vector<std::string> CopterController::RandomCandidates() const
{
    std::vector<std::string> candidates;
    for (const std::string& name : PathesStateNames)
    {
        const bool excluded = std::find(PathesExcludedFromRandom.begin(), PathesExcludedFromRandom.end(), name) !=
                              PathesExcludedFromRandom.end();
        // A name listed twice would otherwise get double odds in the draw.
        const bool listed = std::find(candidates.begin(), candidates.end(), name) != candidates.end();
        if (!excluded && !listed)
        {
            candidates.push_back(name);
        }
    }
    return candidates;
}

std::string CopterController::ChoosePath() const
{
    if (!RandomPath)
    {
        // An index outside the list gives an empty path, which LaunchCopter takes as no launch.
        const bool inRange = SpecifiedPath >= 0 && SpecifiedPath < static_cast<int>(PathesStateNames.size());
        return inRange ? PathesStateNames[static_cast<size_t>(SpecifiedPath)] : std::string();
    }
    // The same pick as from RandomCandidates(), without building the list at launch time.
    auto candidate = [this](size_t i) {
        const std::string& name = PathesStateNames[i];
        const bool excluded = std::find(PathesExcludedFromRandom.begin(), PathesExcludedFromRandom.end(), name) !=
                              PathesExcludedFromRandom.end();
        const auto earlier = PathesStateNames.begin() + static_cast<std::ptrdiff_t>(i);
        // An entry counts only at its first occurrence: the search stops short of i, so finding
        // nothing returns earlier itself.
        return !excluded && std::find(PathesStateNames.begin(), earlier, name) == earlier;
    };
    int count = 0;
    for (size_t i = 0; i < PathesStateNames.size(); ++i)
    {
        count += candidate(i) ? 1 : 0;
    }
    if (count == 0)
    {
        return {};
    }
    // Counts down over the accepted entries only, since the short-circuit leaves pick alone for
    // rejected ones. With A, B, A, C and B excluded, count is 2; a pick of 1 passes index 0, skips
    // 1 and 2, and returns C at index 3.
    int pick = Engine::Random::Range(0, count);
    for (size_t i = 0; i < PathesStateNames.size(); ++i)
    {
        if (candidate(i) && pick-- == 0)
        {
            return PathesStateNames[i];
        }
    }
    return {};
}

void CopterController::Start()
{
    if (Engine::GameObject* assembly = Assembly())
    {
        parentForCubes = assembly->Parent();
    }
    // Must agree with ChoosePath about when a path exists, or the error below would not match what
    // the launch does.
    const bool hasPath = RandomPath ? !RandomCandidates().empty()
                                    : SpecifiedPath >= 0 && SpecifiedPath < static_cast<int>(PathesStateNames.size());
    if (!hasPath)
    {
        Engine::Log::Error("CopterController on '" + GetGameObject().Path() +
                           "': no path to fly (the path list is empty, all excluded, or the index is out of range); "
                           "the copter stays parked");
    }
    if (!CubeForSpawn.empty())
    {
        // Parked under the copter, switched off: they wake only when they drop, and go with the copter if they
        // never do.
        Engine::GameObject* holder = GetRuntime().CreateObject("PrebuiltCubes", &GetGameObject());
        holder->SetActive(false);
        _prebuilt = holder;
        if (Engine::GameObject* parent = parentForCubes.Get())
        {
            // Room for the whole stock is made here, because each cube dropped later becomes a
            // child of this object during play.
            parent->ReserveChildren(parent->ChildCount() + PREBUILT_CUBES);
        }
        for (size_t i = 0; i < PREBUILT_CUBES; ++i)
        {
            if (!Engine::Instantiate(CubeForSpawn, holder))
            {
                // A failed build ends the loop, and the stock is simply shorter; NextCube copes
                // with any size, including none.
                break;
            }
        }
    }
}

void CopterController::LaunchCopter()
{
    const std::string path = ChoosePath();
    if (path.empty() || _launched)
    {
        // A copter without a path stays where it is (reported when it started); one in flight keeps its path.
        return;
    }
    _launched = true;
    const float multiplier = TrackSpeedMultiplier();
    // Drops speed up together with the animation, so their spacing along the path holds: a delay
    // of 0.1 s at multiplier 2 becomes 0.05 s while the path plays twice as fast.
    delayBetweenCubeSpawnsCorrected = DelayBetweenCubeSpawns / multiplier;
    if (!CopterAnimator)
    {
        CopterAnimator = GetGameObject().GetComponent<Engine::Animator>();
    }
    if (Engine::Animator* animator = CopterAnimator.Get())
    {
        // Scales whatever speed the animator already has, so a second pass would compound it; the
        // _launched check above prevents that.
        animator->SetSpeed(animator->Speed() * multiplier);
        animator->Play(path, 0, 0.0f);
    }
    // From here on the copter keeps its place by the player instead of riding the track.
    const GameManager* game = GameManager::Instance();
    Engine::GameObject* root = game ? game->PlayerRoot.Get() : nullptr;
    if (Engine::GameObject* assembly = Assembly())
    {
        // The true keeps the world placement, so the copter does not jump as it changes parents.
        // Without a player root it becomes a top-level object.
        assembly->SetParent(root ? root->Parent() : nullptr, true);
    }
}

void CopterController::StartSpawn()
{
    SpawnStarted = true;
}

void CopterController::PauseSpawn()
{
    // CurrentTimer is left as it is, so a resumed drop continues the interval it was in.
    SpawnStarted = false;
}

void CopterController::StopSpawn()
{
    SpawnStarted = false;
    if (Engine::GameObject* assembly = Assembly())
    {
        // Prebuilt cubes still in the holder go with the assembly; those already dropped hang
        // under parentForCubes and stay.
        GetRuntime().Destroy(assembly, DestroyDelay);
    }
}

void CopterController::Update()
{
    const GameManager* game = GameManager::Instance();
    if (!game || !SpawnStarted)
    {
        return;
    }
    if (game->GameOver)
    {
        // The level ended mid-drop: the copter parks with the level and goes when the level does.
        SpawnStarted = false;
        if (Engine::GameObject* assembly = Assembly())
        {
            assembly->SetParent(game->CurrentLevelGO.Get(), true);
        }
        return;
    }
    CurrentTimer += Engine::Time::DeltaTime();
    if (CurrentTimer < delayBetweenCubeSpawnsCorrected)
    {
        return;
    }
    // Restarts from zero instead of carrying the excess over, so a long frame drops one cube at
    // most and never a burst.
    CurrentTimer = 0.0f;
    const Engine::GameObject* at = PositionForSpawn ? PositionForSpawn.Get() : &GetGameObject();
    if (Engine::GameObject* cube = NextCube())
    {
        // The world pose is set while the cube is still top-level; the reparenting after it then
        // keeps that pose.
        cube->GetTransform().SetPositionAndRotation(at->GetTransform().Position(), Engine::QuatIdentity());
        cube->SetParent(parentForCubes.Get(), true);
    }
}

Engine::GameObject* CopterController::NextCube()
{
    Engine::GameObject* holder = _prebuilt.Get();
    // The stock may be missing, used up or about to be destroyed with the assembly, and in each
    // case a new cube is built.
    if (!holder || holder->IsDestroyMarked() || holder->ChildCount() == 0)
    {
        return Engine::Instantiate(CubeForSpawn);
    }
    // The last one, as a fresh copy would be: a top-level object with the template's own placement.
    Engine::GameObject* cube = &holder->Child(holder->ChildCount() - 1);
    cube->SetParent(nullptr, false);
    return cube;
}

size_t CopterController::PrebuiltCubesLeft() const
{
    const Engine::GameObject* holder = _prebuilt.Get();
    return holder ? holder->ChildCount() : 0;
}

void CopterTrigger::Reflect(Engine::TypeBuilder<CopterTrigger>& t)
{
    t.Field("Controller", &CopterTrigger::Controller);
}

// Entering again is harmless, as LaunchCopter ignores a copter already in flight.
void CopterTrigger::OnTriggerEnter(Engine::Collider& other)
{
    if (!IsPlayerTag(other.GetGameObject()))
    {
        return;
    }
    if (CopterController* controller = Controller.Get())
    {
        controller->LaunchCopter();
    }
}

} // namespace Brindlemoss::Casual::Ball
