#pragma once

#include "engine/animation/AnimationDriver.h"
#include "engine/scene/TypeRegistry.h"

#include <memory>
#include <string>
#include <string_view>

namespace Engine
{

// The legacy one-clip player: plays one clip on its object, once or looping as the clip says, with the
// clip's events reaching this object's components.
//
// Scene fields: "clip" (asset name, animations/<name>.json), "playAutomatically" [false]: play each time the
// component is enabled on an active object. Switching it off pauses a playing clip where it is.
class SimpleAnimation : public AnimationDriver
{
    ENGINE_COMPONENT("SimpleAnimation")
public:
    static void Reflect(TypeBuilder<SimpleAnimation>& type);

    // Loads the named clip; "" removes it. A playing clip stops.
    void SetClip(std::string_view name);
    void SetClip(std::shared_ptr<const AnimationClip> clip);

    const std::shared_ptr<const AnimationClip>& Clip() const { return _clip; }

    bool PlayAutomatically() const { return _playAutomatically; }

    void SetPlayAutomatically(bool play) { _playAutomatically = play; }

    // Plays the clip from its start, restarting it if it is playing; false when there is no clip.
    bool Play();
    // Stops playing; the pose written last stays.
    void Stop();

    // True from Play until a clip that does not loop has reached its end, or Stop.
    bool IsPlaying() const { return _playing; }

    // Seconds since Play, at the clip's pace.
    double Time() const { return _time; }

    // How fast the clip plays (1 its authored pace); kept across Play.
    float Speed() const { return _speed; }

    void SetSpeed(float speed) { _speed = speed; }

protected:
    void OnDriverEnable() override;

    bool WantsUpdates() const override { return _clip && _playing; }

    void Advance(float dt) override;

private:
    std::shared_ptr<const AnimationClip> _clip;
    bool _playAutomatically = false;
    bool _playing = false;
    double _time = 0.0;
    float _speed = 1.0f;
    bool _atStart = true;
    bool _bound = false;
    ClipBindings _targets;
};

} // namespace Engine
