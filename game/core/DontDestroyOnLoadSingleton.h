#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "game/core/SdkLogger.h"
#include "game/core/TypeName.h"

namespace Brindlemoss::Services
{

// Base of the one component that lives for the whole run (the bootstrap): it registers when it wakes
// and moves its object to the scene that survives scene changes; the accessor finds or makes one.
template <class T>
class DontDestroyOnLoadSingleton : public Engine::Component
{
public:
    // Never null: the registered instance, else an active one in the loaded scenes, else a new one.
    static T* Instance()
    {
        if (T* existing = instance.Get())
        {
            return existing;
        }
        Engine::Runtime& runtime = Engine::Runtime::Current();
        if (T* found = runtime.FindObjectOfType<T>())
        {
            instance = Engine::Handle<T>(found);
            return found;
        }
        const std::string name = Casual::SDK::SimpleTypeName<T>();
        Engine::GameObject* object = runtime.CreateObject(name);
        T* created = object->AddComponent<T>();
        instance = Engine::Handle<T>(created);
        SdkLogger::Info("DontDestroyOnLoadSingleton: new instance created. type=" + name);
        return created;
    }

    static bool InstanceExist() { return instance.IsAlive(); }

protected:
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}

    void Awake() final
    {
        if (instance.IsAlive() && instance.Get() != this)
        {
            // A second copy (the loading scene entered again) goes without waking.
            GetRuntime().Destroy(&GetGameObject());
            return;
        }
        instance = Engine::Handle<T>(static_cast<T*>(this));
        GetRuntime().DontDestroyOnLoad(&GetGameObject());
        OnAwake();
    }

    void Start() final { OnStart(); }
    void Update() final { OnUpdate(); }

private:
    static inline Engine::Handle<T> instance;
};

} // namespace Brindlemoss::Services
