/*
 * Reads a scene on a background worker while its owner polls for the result. Start launches the
 * worker, ReadyToActivate collects the asset once parsing has ended, TakeAsset hands it over and
 * MarkDone closes the operation.
 */
#include "engine/scene/SceneLoadOperation.h"

#include "engine/platform/Background.h"
#include "engine/scene/SceneAssets.h"
#include "engine/scene/SceneFile.h"

namespace Engine
{

std::shared_ptr<SceneLoadOperation> SceneLoadOperation::Start(std::string sceneName)
{
    std::shared_ptr<SceneLoadOperation> op(new SceneLoadOperation(std::move(sceneName)));
    // The worker holds a weak reference, so it does not keep an abandoned operation alive for the
    // length of the read.
    std::weak_ptr<SceneLoadOperation> weak = op;
    const std::string name = op->_sceneName;
    op->_parsing = RunInBackground([weak, name]() -> std::shared_ptr<const SceneAsset> {
        if (auto self = weak.lock())
        {
            self->_progress = 0.1f;
        }
        auto asset = SceneAssets::ReadSceneUncached(name);
        if (auto self = weak.lock())
        {
            self->_progress = 0.9f;
        }
        return asset;
    });
    return op;
}

bool SceneLoadOperation::ReadyToActivate()
{
    // A zero wait polls without blocking, and _parsed guards get, which a future allows only once.
    if (!_parsed && _parsing.valid() &&
        _parsing.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    {
        _asset = _parsing.get();
        _parsed = true;
    }
    return _parsed && AllowSceneActivation;
}

std::shared_ptr<const SceneAsset> SceneLoadOperation::TakeAsset()
{
    return std::move(_asset);
}

void SceneLoadOperation::MarkDone()
{
    _progress = 1.0f;
    _done = true;
}

} // namespace Engine
