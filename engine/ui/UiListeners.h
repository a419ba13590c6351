#pragma once

#include "engine/platform/Log.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace Engine
{

// A code subscription to a UI control; the listener is removed when the connection goes (or on Disconnect),
// so a listener that captures `this` cannot outlive its owner. Keep it as a member of the subscriber.
class [[nodiscard]] UiConnection
{
public:
    UiConnection() = default;

    explicit UiConnection(std::function<void()> disconnect)
        : _disconnect(std::move(disconnect))
    {}

    ~UiConnection() { Disconnect(); }

    UiConnection(const UiConnection&) = delete;
    UiConnection& operator=(const UiConnection&) = delete;

    UiConnection(UiConnection&& other) noexcept
        : _disconnect(std::exchange(other._disconnect, nullptr))
    {}

    UiConnection& operator=(UiConnection&& other) noexcept
    {
        if (this != &other)
        {
            Disconnect();
            _disconnect = std::exchange(other._disconnect, nullptr);
        }
        return *this;
    }

    // Removes the listener now; safe to call twice, and after the control is gone.
    void Disconnect()
    {
        if (auto disconnect = std::exchange(_disconnect, nullptr))
        {
            disconnect();
        }
    }

    bool Connected() const { return _disconnect != nullptr; }

private:
    std::function<void()> _disconnect;
};

// The code listeners of one control event, called in the order they were added.
template <class... Args>
class UiListenerList
{
public:
    // Adds a listener; returns the id that Remove takes.
    uint64_t Add(std::function<void(Args...)> listener)
    {
        _entries.push_back({_nextId, std::move(listener)});
        return _nextId++;
    }

    void Remove(uint64_t id)
    {
        std::erase_if(_entries, [id](const Entry& e) { return e.Id == id; });
    }

    size_t Count() const { return _entries.size(); }

    // Calls every listener present when the call began and still present when its turn comes; a listener may
    // add or remove listeners, itself included. One that throws is logged and the others still run.
    void Invoke(Args... args)
    {
        std::vector<uint64_t> ids;
        ids.reserve(_entries.size());
        for (const Entry& e : _entries)
        {
            ids.push_back(e.Id);
        }
        for (uint64_t id : ids)
        {
            auto it = std::find_if(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.Id == id; });
            if (it == _entries.end())
            {
                continue;
            }
            // A copy, so that a listener that removes itself does not destroy the function it runs in.
            const std::function<void(Args...)> listener = it->Listener;
            try
            {
                listener(args...);
            }
            catch (const std::exception& e)
            {
                Log::Exception(e);
            }
        }
    }

private:
    struct Entry
    {
        uint64_t Id;
        std::function<void(Args...)> Listener;
    };

    std::vector<Entry> _entries;
    uint64_t _nextId = 1;
};

} // namespace Engine
