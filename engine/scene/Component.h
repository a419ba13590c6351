#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <string_view>
#include <vector>

#include "engine/scene/Handle.h"
#include "engine/scene/Routine.h"

namespace Engine
{

class GameObject;
class Transform;
class Collider;
class Runtime;

// Declares the type name a component is registered and written under in scene files, and tells the world which
// per-frame callbacks the class (or a base between it and Component) overrides, so that the frame calls only
// those. A subclass without its own declaration gets every callback called.
#define ENGINE_COMPONENT(TypeNameLiteral)                                                                              \
public:                                                                                                                \
    static constexpr const char* StaticTypeName = TypeNameLiteral;                                                     \
    const char* TypeName() const override { return StaticTypeName; }                                                   \
    uint8_t FrameCallbacks() const override                                                                            \
    {                                                                                                                  \
        using EngineSelf = std::remove_cvref_t<decltype(*this)>;                                                       \
        return ::Engine::Component::FrameCallbacksOf<                                                                  \
            decltype(&EngineSelf::FixedUpdate), decltype(&EngineSelf::Update), decltype(&EngineSelf::LateUpdate)>(     \
            typeid(*this) == typeid(EngineSelf));                                                                      \
    }

// Base of every behaviour on a scene object. The object owns it; everything else holds a Handle.
// Callbacks follow the frame order written down in Runtime.h. None of them may let an exception escape:
// the world catches and logs at the boundary, but a component should catch its own.
class Component
{
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual const char* TypeName() const = 0;

    // The per-frame callbacks a component's class overrides (ENGINE_COMPONENT works it out): the world calls
    // only those, and skips the rest of the components in each pass.
    static constexpr uint8_t CALLS_FIXED_UPDATE = 1;
    static constexpr uint8_t CALLS_UPDATE = 2;
    static constexpr uint8_t CALLS_LATE_UPDATE = 4;
    static constexpr uint8_t CALLS_EVERY_FRAME_CALLBACK = 7;
    virtual uint8_t FrameCallbacks() const { return CALLS_EVERY_FRAME_CALLBACK; }

    // What ENGINE_COMPONENT answers from the types of &Class::FixedUpdate, &Class::Update and &Class::LateUpdate:
    // a callback still of Component's type is the empty one. ownType is false for a subclass that did not declare
    // itself, which may add callbacks of its own: it gets them all.
    template <class FixedUpdateType, class UpdateType, class LateUpdateType>
    static constexpr uint8_t FrameCallbacksOf(bool ownType)
    {
        using Empty = void (Component::*)();
        if (!ownType)
        {
            return CALLS_EVERY_FRAME_CALLBACK;
        }
        return static_cast<uint8_t>((std::is_same_v<FixedUpdateType, Empty> ? 0 : CALLS_FIXED_UPDATE) |
                                    (std::is_same_v<UpdateType, Empty> ? 0 : CALLS_UPDATE) |
                                    (std::is_same_v<LateUpdateType, Empty> ? 0 : CALLS_LATE_UPDATE));
    }

    GameObject& GetGameObject() const { return *_owner; }
    Transform& GetTransform() const;
    Runtime& GetRuntime() const;

    bool Enabled() const { return _enabled; }
    // Switches the component's callbacks (Update, FixedUpdate, LateUpdate, triggers) on or off.
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsStarted() const { return _started; }

    // Starts a timed routine owned by this component; it runs at once up to its first wait.
    // Returns false (and drops the routine) when the object is inactive, as a deactivated object runs none.
    bool StartCoroutine(Routine routine);
    void StopAllCoroutines();
    size_t RunningRoutineCount() const;

    HandleId GetHandleId() const { return _id; }
    template <class T>
    T* GetComponent() const;

protected:
    // Lifecycle callbacks, all optional.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

public:
    // Physics: called on the components of both objects when a trigger is first touched.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    // Application pause (true) and resume (false).
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class GameObject;
    friend class Runtime;
    friend class SceneBuilder;

    GameObject* _owner = nullptr;
    HandleId _id;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;   // OnEnable ran and OnDisable has not yet
    bool _destroyMarked = false;
    bool _pendingStart = false;
    int32_t _behaviourIndex = -1;          // slot in the world's list of started components
    int32_t _frameIndex[3] = {-1, -1, -1}; // slots in its FixedUpdate, Update and LateUpdate lists
    std::vector<RoutineState*> _routines;
};

} // namespace Engine
