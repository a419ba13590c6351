#pragma once

#include <cstddef>
#include <vector>

#include "engine/scene/FrameSystem.h"

namespace Engine
{

class Runtime;
class AnimationDriver;

// Advances the animators and clip players that have something to play, once a frame (step 7 of the frame
// order in Runtime.h). A component is held only while it is enabled on an active object and has a
// controller or a playing clip, so idle and disabled ones cost nothing per frame.
class AnimationSystem : public FrameSystem
{
public:
    explicit AnimationSystem(Runtime& runtime);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // Advances every held animator and clip player by scaledDt seconds, in the order they joined. Ones that
    // join during the update start with the next one; ones that leave are skipped from then on.
    void Update(float scaledDt);

    void Advance(float scaledDt) override { Update(scaledDt); }

    // How many animators and clip players are held now.
    size_t ActiveCount() const { return _drivers.size() - _holes; }

private:
    friend class AnimationDriver;

    void Add(AnimationDriver& driver);
    void Remove(AnimationDriver& driver);
    void Compact();

    Runtime& _runtime;
    std::vector<AnimationDriver*> _drivers; // null where one left; compacted after each update
    size_t _holes = 0;
};

} // namespace Engine
