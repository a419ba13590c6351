/*
 * Looks up states and triggers by exact, case-sensitive name with a linear scan; among duplicates
 * the first wins, and callers must check for -1 before indexing.
 */
#include "engine/animation/AnimatorController.h"

namespace Engine
{

int AnimatorLayer::FindState(std::string_view name) const
{
    for (size_t i = 0; i < States.size(); ++i)
    {
        if (States[i].Name == name)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnimatorController::FindTrigger(std::string_view name) const
{
    for (size_t i = 0; i < Triggers.size(); ++i)
    {
        if (Triggers[i] == name)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace Engine
