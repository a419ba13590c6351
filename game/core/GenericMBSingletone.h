#pragma once

#include "engine/platform/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "game/core/TypeName.h"

namespace Brindlemoss::Casual::SDK
{

// Base of the scene-bound managers: the first component of T to wake registers itself as the instance;
// a later one destroys its whole object at the end of the frame. Nothing creates one on demand, and the
// instance reads as absent once its object is gone (a scene change).
template <class T>
class GenericMBSingletone : public Engine::Component
{
public:
    // The registered component, or nullptr before it woke or after it was destroyed.
    static T* Instance() { return instance.Get(); }
    static bool InstanceExist() { return instance.IsAlive(); }

protected:
    virtual void OnAwake() {}
    // Runs when the component is destroyed.
    virtual void OnSingletonDestroy() {}

    void Awake() final
    {
        if (!instance.IsAlive())
        {
            // Straight to the engine's log: neither the prefix nor the logger's switch applies here.
            Engine::Log::Info("GenericMBSingletone: new instance created. type=" + SimpleTypeName<T>());
            instance = Engine::Handle<T>(static_cast<T*>(this));
        }
        else
        {
            GetRuntime().Destroy(&GetGameObject());
        }
        // A duplicate runs its OnAwake too, before it disappears.
        OnAwake();
    }

    void OnDestroy() final { OnSingletonDestroy(); }

private:
    static inline Engine::Handle<T> instance;
};

} // namespace Brindlemoss::Casual::SDK
