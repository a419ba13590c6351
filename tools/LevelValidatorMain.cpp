// level-validator [ASSETS]: checks every level of assets/levels/ against the main scene's level catalogue.
// Prints one line per problem and exits 1 when there is any; what a level means though it looks like a fault is
// printed as a note.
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
    std::vector<Brindlemoss::Casual::SDK::LevelProblem> notes;
    const auto problems = Brindlemoss::Casual::SDK::ValidateAllLevels("main_scene_182_easy", &notes);
    for (const auto& n : notes)
    {
        std::printf("%s: note: %s\n", n.Level.c_str(), n.What.c_str());
    }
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
