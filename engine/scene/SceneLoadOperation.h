#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <string>

namespace Engine
{

class SceneAsset;

// A scene being read and parsed on a worker thread. The world builds it on the main thread at the end
// of the first frame after parsing finished while activation is allowed.
class SceneLoadOperation
{
public:
    static std::shared_ptr<SceneLoadOperation> Start(std::string sceneName);

    const std::string& SceneName() const { return _sceneName; }
    // 0 → 0.9 while reading and parsing, 0.9 while waiting for activation, 1 once the scene is built.
    float Progress() const { return _progress.load(); }
    bool IsDone() const { return _done.load(); }
    bool AllowSceneActivation = true;
    // Blocks until the worker has read and parsed the file (tools and tests that must not race it).
    void WaitForParse() const
    {
        if (_parsing.valid())
        {
            _parsing.wait();
        }
    }

    // World side.
    bool ReadyToActivate();
    std::shared_ptr<const SceneAsset> TakeAsset();
    void MarkDone();

private:
    explicit SceneLoadOperation(std::string sceneName)
        : _sceneName(std::move(sceneName))
    {
    }

    std::string _sceneName;
    std::atomic<float> _progress{0.0f};
    std::atomic<bool> _done{false};
    std::future<std::shared_ptr<const SceneAsset>> _parsing;
    std::shared_ptr<const SceneAsset> _asset;
    bool _parsed = false;
};

} // namespace Engine
