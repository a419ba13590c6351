/*
 * Forwards each clock query to the TimeState of the current Runtime, so the class holds no state
 * of its own.
 */
#include "engine/scene/Time.h"

#include "engine/scene/Runtime.h"

namespace Engine
{

float Time::DeltaTime()
{
    return Runtime::Current().TimeData().DeltaTime;
}

float Time::UnscaledDeltaTime()
{
    return Runtime::Current().TimeData().UnscaledDeltaTime;
}

float Time::FixedDeltaTime()
{
    return Runtime::Current().TimeData().FixedDeltaTime;
}

float Time::TimeScale()
{
    return Runtime::Current().TimeData().TimeScale;
}

void Time::SetTimeScale(float scale)
{
    // A negative scale is stored as 0.
    Runtime::Current().TimeData().TimeScale = scale < 0.0f ? 0.0f : scale;
}

double Time::Elapsed()
{
    const TimeState& t = Runtime::Current().TimeData();
    // The same call reads another clock inside a fixed step, so times taken inside and outside one
    // should not be subtracted.
    return t.InFixedStep ? t.FixedElapsed : t.Elapsed;
}

double Time::UnscaledElapsed()
{
    return Runtime::Current().TimeData().UnscaledElapsed;
}

double Time::RealtimeSinceStartup()
{
    return Runtime::Current().TimeData().RealtimeSinceStartup;
}

int64_t Time::FrameCount()
{
    return Runtime::Current().TimeData().FrameCount;
}

} // namespace Engine
