/*
 * Drives one world frame by frame: Frame advances the clocks, starts new components, runs fixed
 * steps, updates, routines, systems, late updates and the render hook, then frees what was
 * destroyed and switches scenes. Components join the callback lists in RunStarts and leave them
 * through DetachBehaviour, which only nulls their slots so that running loops keep their place.
 * Destroy merely marks its target; DeleteMarked and DeleteNow run the callbacks and free the
 * memory at the end of the frame. Scene loads are likewise only noted when requested and carried
 * out after that deletion. Handles, not raw pointers, carry targets across these delays.
 */
#include "engine/scene/Runtime.h"

#include "engine/platform/GameFiles.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Input.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneAssets.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneLoadOperation.h"

#include <algorithm>
#include <cassert>

namespace Engine
{

namespace
{

// The world whose code is running. Frame and LoadSceneNow set it and put the former value back, so
// one world can be stepped from inside another.
Runtime* g_current = nullptr;

// The lists of components with a per-frame callback, by Component::_frameIndex slot.
constexpr size_t FRAME_LIST_FIXED_UPDATE = 0;
constexpr size_t FRAME_LIST_UPDATE = 1;
constexpr size_t FRAME_LIST_LATE_UPDATE = 2;
// Entry k is the flag for list k, so the order must match the indices above. The flags are tested
// as bits, and one component can sit in several lists.
constexpr uint8_t FRAME_LIST_CALLBACK[3] = {Component::CALLS_FIXED_UPDATE, Component::CALLS_UPDATE,
                                            Component::CALLS_LATE_UPDATE};

// Frame times are floats summed into doubles: waits that should end on a frame end there despite rounding.
constexpr double TIME_EPSILON = 1e-5;

// Keeps an exception in one callback from ending the pass around it: it is logged and the caller
// goes on. Only exceptions derived from std::exception are caught; others pass through.
template <class Fn>
void Guarded(Fn&& fn)
{
    try
    {
        fn();
    }
    catch (const std::exception& e)
    {
        Log::Exception(e);
    }
}

} // namespace

// Resolves the first path segment among the roots and leaves the rest to that root. "/A/B/C" loses
// its leading slash, matches root "A" and asks it for "B/C".
GameObject* Scene::Find(std::string_view path) const
{
    while (!path.empty() && path.front() == '/')
    {
        path.remove_prefix(1);
    }
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& root : _roots)
    {
        if (root->Name() == rootName)
        {
            if (slash == std::string_view::npos)
            {
                return root.get();
            }
            // Roots may share a name, so a miss below this one goes on to the next root instead of
            // ending the search.
            if (GameObject* found = root->Find(path.substr(slash + 1)))
            {
                return found;
            }
        }
    }
    return nullptr;
}

Runtime::Runtime(RuntimeOptions options)
    : _options(options)
    , _screenWidth(options.ScreenWidth)
    , _screenHeight(options.ScreenHeight)
{
    // Remembered so that the destructor can make the earlier world current again; worlds must
    // therefore end in the reverse order of their creation.
    _previousCurrent = g_current;
    g_current = this;
    // Pulses are stamped with the real time of whichever world is running when they are asked for.
    Haptics::SetTimeSource([] { return g_current ? g_current->_time.RealtimeSinceStartup : 0.0; });
    _time.FixedDeltaTime = options.FixedDeltaTime;
    // Room for the destroys of a busy frame up front.
    _delayedDestroys.reserve(DESTROY_ROOM);
    _markedObjects.reserve(DESTROY_ROOM);
    _deletingObjects.reserve(DESTROY_ROOM);
    _markedComponents.reserve(DESTROY_ROOM);
    _deletingComponents.reserve(DESTROY_ROOM);
    _deletingSubtree.reserve(DESTROY_ROOM);
    _input = std::make_unique<Input>();
    // The persistent scene comes first in the list, so Runtime::Find searches it before the active
    // scene. SwitchScene removes only the active scene, which leaves this one in place for the
    // life of the world.
    _scenes.push_back(std::make_unique<Scene>("DontDestroyOnLoad"));
    _persistentScene = _scenes.back().get();
    _scenes.push_back(std::make_unique<Scene>("Untitled"));
    _activeScene = _scenes.back().get();
}

Runtime::~Runtime()
{
    // Scenes go first, while the systems (physics, animation) still exist for their components to leave.
    for (auto& scene : _scenes)
    {
        // DeleteNow takes the root out of the list, which is what moves this loop on. Testing the
        // list afresh also catches roots created by a callback.
        while (!scene->_roots.empty())
        {
            DeleteNow(scene->_roots.back().get());
        }
    }
    // Components hold raw pointers to these states, so the states must outlive the components
    // deleted above.
    _routines.clear();
    _scenes.clear();
    // The systems end in the reverse order of their making.
    while (!_systems.empty())
    {
        // Popped one at a time because a vector does not promise an order when it destroys its
        // elements.
        _systems.pop_back();
    }
    g_current = _previousCurrent;
}

// Needs a running world; code that may run without one asks HasCurrent first.
Runtime& Runtime::Current()
{
    assert(g_current && "no world is running");
    return *g_current;
}

bool Runtime::HasCurrent()
{
    return g_current != nullptr;
}

// The returned reference is to the system itself, not to the list entry, so it stays valid when
// the list grows.
FrameSystem& Runtime::AddSystem(std::type_index type, std::unique_ptr<FrameSystem> system)
{
    _systems.push_back({type, std::move(system)});
    return *_systems.back().System;
}

void Runtime::SetScreenSize(int width, int height)
{
    _screenWidth = width;
    _screenHeight = height;
}

// ---------------------------------------------------------------------------------------------------------
// The frame

void Runtime::Frame(float unscaledSeconds)
{
    Runtime* outer = g_current;
    g_current = this;

    // 1. input
    _input->BeginFrame();

    // 2. time
    ++_time.FrameCount;
    _time.UnscaledDeltaTime = unscaledSeconds;
    _time.UnscaledElapsed += unscaledSeconds;
    _time.RealtimeSinceStartup += unscaledSeconds;
    // The cap applies to scaled time only; the unscaled clocks above take the full frame. With a
    // cap of 0.1 and a time scale of 2, a 0.5 s frame adds 0.5 s of unscaled but 0.2 s of scaled
    // time.
    const float clamped = std::min(unscaledSeconds, _time.MaximumDeltaTime);
    const float scaled = clamped * _time.TimeScale;
    // What the fixed steps do not use up carries over. With steps of 0.02 s, a 0.05 s frame runs
    // two and leaves 0.01; the next such frame has 0.06 and runs three.
    _time.FixedAccumulator += scaled;

    // 3. starts
    RunStarts();

    // 4. fixed steps
    const float fixedDt = _time.FixedDeltaTime;
    // A small tolerance keeps 1/50 s frames at exactly one step despite rounding.
    while (fixedDt > 0.0f && _time.FixedAccumulator + 1e-7 >= fixedDt)
    {
        _time.FixedAccumulator -= fixedDt;
        _time.InFixedStep = true;
        // Code called during a step reads the step's length as DeltaTime; the frame's own value is
        // set after the loop.
        _time.DeltaTime = fixedDt;
        _time.FixedElapsed += fixedDt;
        // Repeated before each step so that components created in one step are started before the
        // next.
        RunStarts();
        RunFixedUpdates();
        // Index loop: a system made during a step (a trigger callback adding an animator) joins at once.
        for (size_t i = 0; i < _systems.size(); ++i)
        {
            _systems[i].System->FixedStep(fixedDt);
        }
        _time.InFixedStep = false;
    }

    _time.DeltaTime = scaled;
    // Advanced after the fixed steps, so code in a fixed step still sees the previous frame's
    // Elapsed.
    _time.Elapsed += scaled;

    // 5. update
    RunStarts();
    RunUpdates();
    // 6. routines
    RunRoutines();
    // 7. animation
    for (size_t i = 0; i < _systems.size(); ++i)
    {
        _systems[i].System->Advance(scaled);
    }
    // 8. late update
    RunLateUpdates();
    // 9. delayed destruction
    RunDelayedDestroys();
    // 10. render
    if (_renderHook)
    {
        // Objects destroyed in this frame still exist here, as deletion comes after the hook.
        _renderHook();
    }
    // 11. end of frame
    DeleteMarked();
    // Last, so that no phase of the frame sees its scene replaced halfway.
    FinishPendingSceneLoad();

    g_current = outer;
}

// The flag keeps a component from being queued twice. The queue holds handles, so a component
// deleted while waiting simply reads as absent in RunStarts.
void Runtime::RegisterPendingStart(Component* c)
{
    if (!c->_pendingStart)
    {
        c->_pendingStart = true;
        _pendingStarts.emplace_back(c);
    }
}

void Runtime::RunStarts()
{
    // Starts may create components that start in the same pass.
    for (size_t i = 0; i < _pendingStarts.size(); ++i)
    {
        Component* c = _pendingStarts[i].Get();
        if (!c)
        {
            continue;
        }
        // Cleared before the test below, or a component skipped for being disabled could never be
        // queued again.
        c->_pendingStart = false;
        if (c->_started || !c->IsActiveAndEnabled())
        {
            // Disabled before its start: it is registered again when it is enabled.
            continue;
        }
        c->_started = true;
        // The slot is stored in the component so that DetachBehaviour can find it without a
        // search.
        c->_behaviourIndex = static_cast<int32_t>(_behaviours.size());
        _behaviours.push_back(c);
        const uint8_t callbacks = c->FrameCallbacks();
        for (size_t k = 0; k < 3; ++k)
        {
            if (callbacks & FRAME_LIST_CALLBACK[k])
            {
                c->_frameIndex[k] = static_cast<int32_t>(_frameLists[k].size());
                _frameLists[k].push_back(c);
            }
        }
        // Called after the component is marked started and listed, so one whose Start throws is
        // not started again but still gets its frame callbacks.
        Guarded([c] { c->Start(); });
    }
    _pendingStarts.clear();
}

// Calls fn for each listed component that is enabled and active at the moment its turn comes, so
// disabling one from an earlier callback takes effect in the same pass.
template <class Fn>
void Runtime::ForEachBehaviour(const std::vector<Component*>& list, Fn&& fn)
{
    // Index loop over the size at entry: components started meanwhile wait for the next pass.
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
    {
        // Read through the list each time, as callbacks may null slots or make the vector move its
        // storage.
        Component* c = list[i];
        if (c && c->_enabled && c->_owner->_activeInHierarchy)
        {
            // The try is inside the loop, so an exception costs only this component its call.
            try
            {
                fn(c);
            }
            catch (const std::exception& e)
            {
                Log::Exception(e);
            }
        }
    }
}

void Runtime::RunFixedUpdates()
{
    ForEachBehaviour(_frameLists[FRAME_LIST_FIXED_UPDATE], [](Component* c) { c->FixedUpdate(); });
}

void Runtime::RunUpdates()
{
    ForEachBehaviour(_frameLists[FRAME_LIST_UPDATE], [](Component* c) { c->Update(); });
}

void Runtime::RunLateUpdates()
{
    ForEachBehaviour(_frameLists[FRAME_LIST_LATE_UPDATE], [](Component* c) { c->LateUpdate(); });
}

// Nulls the slots instead of erasing them: erasing would shift later entries, spoiling their
// stored indices and making a running loop skip one. Repeated calls do nothing, since the indices
// are set to -1. DeleteMarked closes the holes later.
void Runtime::DetachBehaviour(Component* c)
{
    if (c->_behaviourIndex >= 0)
    {
        _behaviours[static_cast<size_t>(c->_behaviourIndex)] = nullptr;
        c->_behaviourIndex = -1;
        ++_behaviourHoles;
    }
    for (size_t k = 0; k < 3; ++k)
    {
        if (c->_frameIndex[k] >= 0)
        {
            _frameLists[k][static_cast<size_t>(c->_frameIndex[k])] = nullptr;
            c->_frameIndex[k] = -1;
        }
    }
}

size_t Runtime::LiveBehaviourCount() const
{
    // Nulled slots still count in the size, so they are subtracted: 10 slots with 3 holes give 7.
    return _behaviours.size() - _behaviourHoles;
}

// ---------------------------------------------------------------------------------------------------------
// Routines

RoutineState* Runtime::AddRoutine(std::unique_ptr<RoutineState> state)
{
    // The state lives on the heap, so the returned pointer survives growth of the list. It ends
    // when RunRoutines drops the finished routine.
    _routines.push_back(std::move(state));
    return _routines.back().get();
}

void Runtime::ResumeRoutine(RoutineState& state)
{
    // Reset before resuming, because the coroutine's next co_await records its new wait in this
    // same state.
    state.Wait = WaitKind::None;
    state.Predicate = nullptr;
    state.Running = true;
    // The innermost nested routine is the one that continues. This returns at its next suspension
    // or at its end.
    state.Frames.back().resume();
    state.Running = false;
    // Looked at only after resume has returned: the frames of a coroutine cannot be destroyed
    // while it is executing.
    if (state.Finished || state.Failed || state.StopRequested)
    {
        FinishRoutine(state);
    }
}

// Unlinks the routine from its owner and destroys its frames, but leaves the state object in the
// list. Callers in RunRoutines can thus still read Finished, and the erase at the end of the pass
// frees it.
void Runtime::FinishRoutine(RoutineState& state)
{
    if (Component* owner = state.Owner)
    {
        std::erase(owner->_routines, &state);
        state.Owner = nullptr;
    }
    state.DestroyFrames();
    state.Finished = true;
}

void Runtime::RunRoutines()
{
    _resumingRoutines = true;
    // Routines added while others resume lie beyond this count and wait for the next pass.
    const size_t count = _routines.size();
    for (size_t i = 0; i < count; ++i)
    {
        RoutineState& state = *_routines[i];
        // A wait is first examined in the frame after it began: one set during the Update of frame
        // 10 is passed over in that frame's routine phase and checked in frame 11.
        if (state.Finished || state.SetFrame >= _time.FrameCount)
        {
            continue;
        }
        bool due = false;
        switch (state.Wait)
        {
            case WaitKind::None:
            case WaitKind::NextFrame:
                due = true;
                break;
            case WaitKind::ScaledSeconds:
                // With a wake time of 1.0, an Elapsed of 0.999995 already counts as due, rather
                // than costing another frame.
                due = _time.Elapsed + TIME_EPSILON >= state.WakeTime;
                break;
            case WaitKind::RealtimeSeconds:
                // Unscaled time runs on at a time scale of 0, when scaled waits stand still.
                due = _time.UnscaledElapsed + TIME_EPSILON >= state.WakeTime;
                break;
            case WaitKind::Until:
                try
                {
                    due = !state.Predicate || state.Predicate();
                }
                catch (const std::exception& e)
                {
                    Log::Exception(e);
                    // A predicate that throws ends its routine; due is still false, so it is not
                    // resumed.
                    FinishRoutine(state);
                }
                break;
        }
        // The predicate is game code and may have ended this very routine, so Finished is tested
        // again.
        if (due && !state.Finished)
        {
            ResumeRoutine(state);
        }
    }
    _resumingRoutines = false;
    // Erased only after the loop, which relies on stable indices.
    std::erase_if(_routines, [](const auto& s) { return s->Finished; });
}

// ---------------------------------------------------------------------------------------------------------
// Creation and destruction

GameObject* Runtime::CreateObject(std::string name, GameObject* parent)
{
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = object.get();
    if (parent)
    {
        raw->_parent = parent;
        raw->_scene = parent->_scene;
        parent->_children.push_back(std::move(object));
        raw->PropagateActive(parent->_activeInHierarchy);
    }
    else
    {
        // An object without a parent joins the active scene; one with a parent takes over the
        // parent's scene and is owned by the parent's child list.
        raw->_scene = _activeScene;
        _activeScene->_roots.push_back(std::move(object));
        raw->PropagateActive(true);
    }
    return raw;
}

void Runtime::Destroy(GameObject* object, float delaySeconds)
{
    if (!object)
    {
        return;
    }
    if (delaySeconds > 0.0f)
    {
        // Counted in scaled time: at an Elapsed of 12.0, a delay of 1.5 s falls due at 13.5. The
        // handle reads as absent if the object dies earlier by other means.
        _delayedDestroys.push_back({Handle<GameObject>(object), _time.Elapsed + delaySeconds});
        return;
    }
    if (!object->_destroyMarked)
    {
        // The mark makes repeated destroys of one object a single entry. The object stays usable
        // until DeleteMarked runs.
        object->_destroyMarked = true;
        _markedObjects.emplace_back(object);
    }
}

void Runtime::Destroy(Component* component)
{
    if (component && !component->_destroyMarked)
    {
        component->_destroyMarked = true;
        _markedComponents.emplace_back(component);
    }
}

void Runtime::DontDestroyOnLoad(GameObject* object)
{
    if (!object)
    {
        return;
    }
    // Only roots move; a child goes with its root.
    GameObject* root = object;
    while (root->_parent)
    {
        root = root->_parent;
    }
    if (root->_scene == _persistentScene)
    {
        return;
    }
    auto& roots = root->_scene->_roots;
    auto it = std::find_if(roots.begin(), roots.end(), [root](const auto& p) { return p.get() == root; });
    assert(it != roots.end());
    // Ownership is taken out before the erase, which would otherwise delete the object. The object
    // itself does not move in memory, so pointers to it stay valid.
    std::unique_ptr<GameObject> owned = std::move(*it);
    roots.erase(it);
    owned->SetSceneRecursive(_persistentScene);
    _persistentScene->_roots.push_back(std::move(owned));
}

void Runtime::RunDelayedDestroys()
{
    for (auto& entry : _delayedDestroys)
    {
        if (entry.When <= _time.Elapsed + TIME_EPSILON)
        {
            // A target that has already died gives null, which Destroy ignores. Without a delay,
            // Destroy never appends to the list being walked here.
            Destroy(entry.Target.Get());
            // An emptied handle reads as not alive, so the erase below removes fired entries and
            // those of dead targets alike.
            entry.Target.Reset();
        }
    }
    std::erase_if(_delayedDestroys, [](const DelayedDestroy& d) { return !d.Target.IsAlive(); });
}

// Runs the farewell callbacks in order, OnDisable before OnDestroy, and unlists the component. It
// does not free it; that is left to the caller.
void Runtime::DeleteComponentNow(Component* c)
{
    if (c->_enabledCalled)
    {
        // Cleared before the call, so that OnDisable is not called a second time if its own code
        // leads back here.
        c->_enabledCalled = false;
        Guarded([c] { c->OnDisable(); });
    }
    c->StopAllCoroutines();
    // A component that never awoke gets no OnDestroy.
    if (c->_awoken)
    {
        Guarded([c] { c->OnDestroy(); });
    }
    DetachBehaviour(c);
}

void Runtime::DeleteNow(GameObject* object)
{
    // Callbacks first, over the whole subtree, while every object still exists. The list is kept between
    // deletions (a nested one, from a callback, gets its own).
    std::vector<GameObject*> nested;
    // A list that is not empty belongs to a deletion still in progress further up the call stack.
    std::vector<GameObject*>& subtree = _deletingSubtree.empty() ? _deletingSubtree : nested;
    subtree.push_back(object);
    // The list grows while it is walked, giving parents before children: A with children B and C,
    // and D under B, comes out as A, B, C, D.
    for (size_t i = 0; i < subtree.size(); ++i)
    {
        for (auto& child : subtree[i]->_children)
        {
            subtree.push_back(child.get());
        }
    }
    for (GameObject* o : subtree)
    {
        // The size is read anew each time, so a component added by a callback is covered too.
        for (size_t i = 0; i < o->_components.size(); ++i)
        {
            DeleteComponentNow(o->_components[i].get());
        }
    }
    // Emptied but keeping its capacity, which also marks it as free for the next deletion.
    subtree.clear();

    std::unique_ptr<GameObject> owned;
    if (object->_parent)
    {
        owned = object->_parent->DetachChild(object);
    }
    else if (object->_scene)
    {
        auto& roots = object->_scene->_roots;
        auto it = std::find_if(roots.begin(), roots.end(), [object](const auto& p) { return p.get() == object; });
        if (it != roots.end())
        {
            owned = std::move(*it);
            roots.erase(it);
        }
    }
    // The whole subtree is freed here, after the object has left its parent's or scene's list.
    owned.reset();
}

void Runtime::DeleteMarked()
{
    // OnDestroy may destroy more; go until nothing is marked.
    while (!_markedObjects.empty() || !_markedComponents.empty())
    {
        // The lists being worked through are swapped with kept ones, so that a destroy allocates nothing
        // once they have grown; a destroy from a callback lands in the emptied list for the next pass.
        std::vector<Handle<Component>> spareComponents;
        // _deleting is set when a call further up the stack is using the kept lists; a nested call
        // then works on local ones.
        std::vector<Handle<Component>>& components = _deleting ? spareComponents : _deletingComponents;
        std::vector<Handle<GameObject>> spareObjects;
        std::vector<Handle<GameObject>>& objects = _deleting ? spareObjects : _deletingObjects;
        const bool outer = !_deleting;
        _deleting = true;
        components.swap(_markedComponents);
        for (auto& handle : components)
        {
            // The target may have been deleted since it was marked, for instance along with its
            // object; the handle then gives null.
            if (Component* c = handle.Get())
            {
                DeleteComponentNow(c);
                GameObject* owner = c->_owner;
                auto& list = owner->_components;
                auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
                if (it != list.end())
                {
                    list.erase(it);
                    ++owner->_componentsVersion;
                }
            }
        }
        components.clear();
        objects.swap(_markedObjects);
        for (auto& handle : objects)
        {
            if (GameObject* o = handle.Get())
            {
                DeleteNow(o);
            }
        }
        objects.clear();
        // Only the outermost call clears the flag; a nested one leaves it set for the call it came
        // from.
        _deleting = !outer;
    }
    // Compacts only when holes are both numerous and over a quarter of the list. Of 300 slots, 70
    // holes stay (280 is not above 300), while 80 are closed up, leaving 220.
    if (_behaviourHoles > 64 && _behaviourHoles * 4 > _behaviours.size())
    {
        std::erase(_behaviours, nullptr);
        for (size_t i = 0; i < _behaviours.size(); ++i)
        {
            // Every stored index must match its new slot, or DetachBehaviour would null another
            // component's entry. The erase keeps the order, so callbacks run in the same sequence
            // as before.
            _behaviours[i]->_behaviourIndex = static_cast<int32_t>(i);
        }
        for (size_t k = 0; k < 3; ++k)
        {
            std::erase(_frameLists[k], nullptr);
            for (size_t i = 0; i < _frameLists[k].size(); ++i)
            {
                _frameLists[k][i]->_frameIndex[k] = static_cast<int32_t>(i);
            }
        }
        _behaviourHoles = 0;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Scenes

GameObject* Runtime::Find(std::string_view path) const
{
    for (const auto& scene : _scenes)
    {
        if (GameObject* found = scene->Find(path))
        {
            return found;
        }
    }
    return nullptr;
}

void Runtime::SendApplicationPause(bool paused)
{
    // Goes over the full list of started components, whichever frame callbacks they have; disabled
    // and inactive ones are passed over.
    ForEachBehaviour(_behaviours, [paused](Component* c) { c->OnApplicationPause(paused); });
}

void Runtime::SwitchScene(std::unique_ptr<Scene> scene)
{
    Scene* old = _activeScene;
    while (!old->_roots.empty())
    {
        // The old scene is still the active one here, so a root object created by a callback lands
        // in it and is deleted by this same loop.
        DeleteNow(old->_roots.back().get());
    }
    std::erase_if(_scenes, [old](const auto& s) { return s.get() == old; });
    _scenes.push_back(std::move(scene));
    _activeScene = _scenes.back().get();
}

bool Runtime::LoadSceneNow(std::string_view name)
{
    Runtime* outer = g_current;
    g_current = this;
    std::shared_ptr<const SceneAsset> asset = SceneAssets::LoadScene(name);
    bool loaded = false;
    // The asset is fetched before anything is torn down, so a failed load leaves the present scene
    // untouched.
    if (asset)
    {
        const GameFiles::Building building;
        SwitchScene(std::make_unique<Scene>(std::string(name)));
        BuildSceneAsset(*asset, *this, _activeScene, nullptr);
        loaded = true;
    }
    g_current = outer;
    return loaded;
}

// Only notes the name; the switch happens at the end of the frame. A later call in the same frame
// replaces an earlier one, and an empty name counts as no request.
void Runtime::LoadScene(std::string name)
{
    _pendingSceneName = std::move(name);
}

std::shared_ptr<SceneLoadOperation> Runtime::LoadSceneAsync(std::string name)
{
    // Replaces an operation still pending, so only the latest one is activated.
    _pendingAsyncLoad = SceneLoadOperation::Start(std::move(name));
    return _pendingAsyncLoad;
}

void Runtime::FinishPendingSceneLoad()
{
    if (!_pendingSceneName.empty())
    {
        // Taken out before loading, so a LoadScene call made while the new scene is built is kept
        // for the end of the next frame.
        const std::string name = std::exchange(_pendingSceneName, {});
        if (!LoadSceneNow(name))
        {
            Log::Error("scene '" + name + "' could not be loaded; staying in '" + _activeScene->Name() + "'");
            GameFiles::ReportDamaged("scene '" + name + "' could not be loaded");
        }
    }
    if (_pendingAsyncLoad && _pendingAsyncLoad->ReadyToActivate())
    {
        auto operation = std::exchange(_pendingAsyncLoad, {});
        if (auto asset = operation->TakeAsset())
        {
            const GameFiles::Building building;
            SwitchScene(std::make_unique<Scene>(operation->SceneName()));
            BuildSceneAsset(*asset, *this, _activeScene, nullptr);
            // The main scene's parse takes a millisecond or so to free, which nothing needs to wait for.
            SceneAssets::Release(std::move(asset));
        }
        else
        {
            Log::Error("scene '" + operation->SceneName() + "' could not be loaded; staying in '" +
                       _activeScene->Name() + "'");
            GameFiles::ReportDamaged("scene '" + operation->SceneName() + "' could not be loaded");
        }
        // Set on success and failure alike, and only once the new scene is built, so code waiting
        // for the operation does not go on too early.
        operation->MarkDone();
    }
}

} // namespace Engine
