// level-validator [ASSETS]: checks every level of assets/levels/ against the main scene's level catalogue.
// Prints one line per problem and exits 1 when there is any.
#include <cstdio>

#include "engine/platform/Resources.h"
#include "game/core/GameComponents.h"
#include "game/core/LevelValidator.h"

int main(int argc, char** argv)
{
    if (argc > 1)
    {
        Engine::Resources::SetAssetsRoot(argv[1]);
    }
    Brindlemoss::RegisterGameComponents();
    const auto problems = Brindlemoss::Casual::SDK::ValidateAllLevels();
    for (const auto& p : problems)
    {
        std::printf("%s: %s\n", p.Level.c_str(), p.What.c_str());
    }
    if (problems.empty())
    {
        std::printf("all levels are valid\n");
    }
    return problems.empty() ? 0 : 1;
}
