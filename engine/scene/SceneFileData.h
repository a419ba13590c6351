#pragma once

// What reading scene files and building them share: a parse's contents, the references a build resolves, and
// how a value is named in an error line. Only the scene folder's own sources include it.
#include "engine/scene/SceneFile.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine
{

// What the builds of a parse look up once (SceneBuilder.cpp).
struct FilePlan;

struct SceneAsset::Impl
{
    std::string Label;
    nlohmann::json Root;
    // Made by the first build, kept while the parse is.
    mutable std::mutex PlanMutex;
    mutable std::shared_ptr<const FilePlan> Plan;
};

// What a FieldValue needs to resolve paths: the roots of the file being built.
struct BuildContext
{
    std::vector<GameObject*> Roots;
};

// A value for an error line. Only scalars are printed: a list or an object is named by its size, so a
// huge or deeply nested value never lands whole in a message.
std::string ShortDump(const nlohmann::json& j);

} // namespace Engine
