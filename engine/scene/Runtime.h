#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/scene/FrameSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/Time.h"

namespace Engine
{

class Input;
class Resources;
class SceneLoadOperation;
struct RoutineState;

// A loaded scene: a name and its root objects.
class Scene
{
public:
    explicit Scene(std::string name)
        : _name(std::move(name))
    {
        // Effects come and go at the top level; room for them up front.
        _roots.reserve(ROOT_ROOM);
    }

    static constexpr size_t ROOT_ROOM = 256;

    const std::string& Name() const { return _name; }
    size_t RootCount() const { return _roots.size(); }
    GameObject& Root(size_t i) const { return *_roots[i]; }
    // Root by name, or a path whose first name is a root's ("Canvas/MainScreen").
    GameObject* Find(std::string_view path) const;

private:
    friend class Runtime;
    friend class GameObject;
    friend class SceneBuilder;

    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

struct RuntimeOptions
{
    bool Headless = true;
    // Nothing of this world is ever drawn (the game program run headless). Work whose only effect is what a
    // viewer would see may be left out; a world that might be drawn, for a screenshot say, keeps it.
    bool Unseen = false;
    int ScreenWidth = 540;
    int ScreenHeight = 960;
    // Seconds of one physics step.
    float FixedDeltaTime = 0.02f;
};

// The running world: scenes, the frame loop, time, input and routines, and the systems the frame drives
// (physics, animation), each made the first time something asks for it (System<T>()).
//
// One frame (Frame), in this order:
//   1. input: the backend's touches become this frame's touches with phases and deltas
//   2. time: the frame's length is clamped to MaximumDeltaTime and scaled by TimeScale
//   3. Start of every component that is awake and enabled but not yet started
//   4. fixed steps, as many as the accumulated scaled time holds (0.02 s each); in each:
//      Start of components created since, FixedUpdate of every started component, the physics step
//      (transforms in, simulate, bodies out), then the trigger-enter callbacks of that step
//      (FrameSystem::FixedStep of each system)
//   5. Start of components created since; Update of every started component
//   6. timed routines whose wait is over resume (a routine never resumes in the frame its wait began)
//   7. animation: controllers and clip players advance and fire their events (FrameSystem::Advance)
//   8. LateUpdate of every started component
//   9. delayed destructions whose time has come are marked
//  10. render (the backend's hook; nothing headless)
//  11. end of frame: marked objects and components are deleted (OnDisable, OnDestroy, handles go absent),
//      then a requested scene change happens
// Awake (and OnEnable) run when a component is added to an active object, or when the scene loader has
// built a whole file, or when an inactive object first becomes active. A component created during a
// frame starts at the next Start point above, so it gets its first Update in the same frame only when it
// was created before step 5.
class Runtime
{
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The world that component code runs in (the last one constructed and not yet destroyed).
    static Runtime& Current();
    static bool HasCurrent();

    const RuntimeOptions& Options() const { return _options; }
    TimeState& TimeData() { return _time; }
    const TimeState& TimeData() const { return _time; }
    Input& GetInput() { return *_input; }
    // Fog and ambient light of the scene being shown.
    RenderSettings& Render() { return _render; }

    // This world's system of type T (PhysicsWorld, AnimationSystem), built from the world on first use and
    // kept until the world ends; systems are driven in the order they were made.
    template <class T>
    T& System()
    {
        for (const auto& entry : _systems)
        {
            if (entry.Type == typeid(T))
            {
                return static_cast<T&>(*entry.System);
            }
        }
        return static_cast<T&>(AddSystem(typeid(T), std::make_unique<T>(*this)));
    }
    int ScreenWidth() const { return _screenWidth; }
    int ScreenHeight() const { return _screenHeight; }
    void SetScreenSize(int width, int height);

    // Runs one whole frame that lasted unscaledSeconds.
    void Frame(float unscaledSeconds);

    // Object creation and destruction.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Marks for deletion at the end of the frame, or after delaySeconds of scaled time.
    void Destroy(GameObject* object, float delaySeconds = 0.0f);
    void Destroy(Component* component);
    // Moves a root object into the scene that survives scene changes.
    void DontDestroyOnLoad(GameObject* object);

    // Scenes.
    Scene& ActiveScene() { return *_activeScene; }
    Scene& PersistentScene() { return *_persistentScene; }
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return _scenes; }
    // Replaces the active scene with the named scene file at the end of this frame.
    void LoadScene(std::string name);
    // Reads and parses the named scene in the background; the switch happens at the end of the first
    // frame after loading is done and activation is allowed. Progress goes 0 → 0.9 while reading, 1 when done.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string name);
    // Replaces the active scene now (between frames; tests and the program's start-up).
    bool LoadSceneNow(std::string_view name);

    // Depth-first search of every loaded scene.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const
    {
        for (const auto& scene : _scenes)
        {
            for (const auto& root : scene->_roots)
            {
                if (auto* t = root->GetComponentInChildren<T>(includeInactive))
                {
                    return t;
                }
            }
        }
        return nullptr;
    }
    // Object by path in any loaded scene ("Canvas/MainScreen").
    GameObject* Find(std::string_view path) const;

    // Tells every active component that the application paused (true) or resumed (false).
    void SendApplicationPause(bool paused);
    // Called at the render step of every frame (the window backend draws there).
    void SetRenderHook(std::function<void()> hook) { _renderHook = std::move(hook); }

    // Bookkeeping the components use.
    size_t LiveBehaviourCount() const;
    size_t RoutineCount() const { return _routines.size(); }

private:
    friend class GameObject;
    friend class Component;

    FrameSystem& AddSystem(std::type_index type, std::unique_ptr<FrameSystem> system);
    void RegisterPendingStart(Component* c);
    void RunStarts();
    void RunFixedUpdates();
    void RunUpdates();
    void RunLateUpdates();
    void RunRoutines();
    void RunDelayedDestroys();
    void DeleteMarked();
    void DeleteNow(GameObject* object);
    void DeleteComponentNow(Component* component);
    void DetachBehaviour(Component* c);
    void SwitchScene(std::unique_ptr<Scene> scene);
    void FinishPendingSceneLoad();
    RoutineState* AddRoutine(std::unique_ptr<RoutineState> state);
    void ResumeRoutine(RoutineState& state);
    void FinishRoutine(RoutineState& state);

    template <class Fn>
    void ForEachBehaviour(const std::vector<Component*>& list, Fn&& fn);

    RuntimeOptions _options;
    TimeState _time;
    RenderSettings _render;
    int _screenWidth;
    int _screenHeight;
    std::unique_ptr<Input> _input;

    struct SystemEntry
    {
        std::type_index Type;
        std::unique_ptr<FrameSystem> System;
    };

    std::vector<SystemEntry> _systems;

    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;
    Scene* _persistentScene = nullptr;

    std::vector<Component*> _behaviours;   // started components, in start order; null where one left
    size_t _behaviourHoles = 0;
    // The started components with a FixedUpdate, an Update and a LateUpdate (FRAME_LIST_*), each in start order;
    // null where one left.
    std::vector<Component*> _frameLists[3];
    std::vector<Handle<Component>> _pendingStarts;
    std::vector<std::unique_ptr<RoutineState>> _routines;
    bool _resumingRoutines = false;

    struct DelayedDestroy
    {
        Handle<GameObject> Target;
        double When;
    };
    std::vector<DelayedDestroy> _delayedDestroys;
    std::vector<Handle<GameObject>> _markedObjects;
    std::vector<Handle<Component>> _markedComponents;
    // Kept between frames for the deletion at the end of one.
    static constexpr size_t DESTROY_ROOM = 128;
    bool _deleting = false;
    std::vector<Handle<GameObject>> _deletingObjects;
    std::vector<Handle<Component>> _deletingComponents;
    std::vector<GameObject*> _deletingSubtree;

    std::string _pendingSceneName;
    std::shared_ptr<SceneLoadOperation> _pendingAsyncLoad;
    std::function<void()> _renderHook;
    Runtime* _previousCurrent = nullptr;
};

} // namespace Engine
