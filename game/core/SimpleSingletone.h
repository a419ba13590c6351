#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "game/core/SdkLogger.h"
#include "game/core/TypeName.h"

namespace Brindlemoss::Services
{

// A plain process-wide singleton created on first access, under a lock; any thread may ask for it.
template <class T>
class SimpleSingletone
{
public:
    static T& Instance()
    {
        if (T* existing = _instance.load(std::memory_order_acquire))
        {
            return *existing;
        }
        std::lock_guard lock(_syncobj);
        if (!_instance.load(std::memory_order_relaxed))
        {
            SdkLogger::Info("SimpleSingletone: new instance created. type=" + Casual::SDK::SimpleTypeName<T>());
            // A throwing constructor leaves the instance null; the guard releases the lock.
            _owned = std::make_unique<T>();
            _instance.store(_owned.get(), std::memory_order_release);
        }
        return *_instance.load(std::memory_order_acquire);
    }

    static bool InstanceExist() { return _instance.load(std::memory_order_acquire) != nullptr; }

private:
    static inline std::mutex _syncobj;
    static inline std::atomic<T*> _instance{nullptr};
    static inline std::unique_ptr<T> _owned;
};

} // namespace Brindlemoss::Services
