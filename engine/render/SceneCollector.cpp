/*
 * Flattens the object trees of the loaded scenes into the lists a frame is drawn from. The
 * collecting call empties the caller's result first, then walks each scene from its roots, sorting
 * components into the result by type name, and puts the texture cameras in depth order at the end.
 * The result holds pointers into the live objects, so it has to be collected again once objects
 * are removed or moved.
 */
#include "engine/render/SceneCollector.h"

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderComponents.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/TextMesh3D.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace Engine
{

namespace
{

// Mesh names repeat a lot (hundreds of "cube"s): look them up once each.
MeshKind KindOf(const std::string& name)
{
    // Shared by all calls without a lock, so scenes are to be collected on one thread. Entries
    // stay for the life of the program.
    static std::unordered_map<std::string, MeshKind> known;
    auto it = known.find(name);
    if (it == known.end())
    {
        it = known.emplace(name, MeshKindFromName(name)).first;
    }
    return it->second;
}

// Type names are one constant each, usually at one address; the string comparison covers a linker that kept
// two copies, and stops at the first letter for most other types.
bool IsType(const char* type, const char* wanted)
{
    return type == wanted || std::strcmp(type, wanted) == 0;
}

void Walk(const GameObject& object, CollectedScene& out)
{
    // Returning before the children are reached switches off the whole subtree, so an object's own
    // flag is enough and no parent needs asking.
    if (!object.ActiveSelf())
    {
        return;
    }
    for (size_t i = 0; i < object.ComponentCount(); ++i)
    {
        Component& c = object.ComponentAt(i);
        if (!c.Enabled())
        {
            continue;
        }
        const char* type = c.TypeName();
        if (IsType(type, MeshRenderer::StaticTypeName))
        {
            const auto& renderer = static_cast<const MeshRenderer&>(c);
            MeshItem item{&object.GetTransform().LocalToWorld(), renderer.BaseColor, KindOf(renderer.Mesh)};
            item.Layer = static_cast<uint8_t>(object.Layer());
            if (!renderer.Materials.empty())
            {
                // Only the first material counts, and an offset without a material is ignored.
                item.Pattern = PatternFromMaterial(renderer.Materials.front());
                if (!renderer.TextureOffsets.empty())
                {
                    item.PatternOffset = renderer.TextureOffsets.front();
                }
            }
            out.Meshes.push_back(item);
        }
        else if (IsType(type, ParticleSystem::StaticTypeName))
        {
            out.Particles.push_back(static_cast<ParticleSystem*>(&c));
        }
        else if (IsType(type, TextMesh3D::StaticTypeName))
        {
            out.Texts.push_back(static_cast<const TextMesh3D*>(&c));
        }
        else if (IsType(type, Camera::StaticTypeName))
        {
            const auto* camera = static_cast<const Camera*>(&c);
            if (!camera->TargetTexture.empty())
            {
                // A camera with a target never competes for the main view, however low its depth.
                out.TextureCameras.push_back(camera);
            }
            else if (!out.MainCamera || camera->Depth < out.MainCamera->Depth)
            {
                // With depths 0, -1, -1 in walk order, the second camera replaces the first and
                // the third changes nothing.
                out.MainCamera = camera;
            }
        }
        else if (IsType(type, Light::StaticTypeName))
        {
            if (!out.Sun)
            {
                out.Sun = static_cast<const Light*>(&c);
            }
        }
    }
    for (size_t i = 0; i < object.ChildCount(); ++i)
    {
        Walk(object.Child(i), out);
    }
}

} // namespace

// The match is exact: "Water" gives None.
SurfacePattern PatternFromMaterial(std::string_view material)
{
    return material == "water" ? SurfacePattern::Water : SurfacePattern::None;
}

void CollectedScene::Clear()
{
    // Clearing keeps the vectors' capacity, so a result reused every frame soon stops allocating.
    MainCamera = nullptr;
    TextureCameras.clear();
    Sun = nullptr;
    Meshes.clear();
    Particles.clear();
    Texts.clear();
}

void CollectScene(const Runtime& world, CollectedScene& out)
{
    out.Clear();
    for (const auto& scene : world.Scenes())
    {
        for (size_t i = 0; i < scene->RootCount(); ++i)
        {
            Walk(scene->Root(i), out);
        }
    }
    // Sorted after all scenes are walked, so depth orders cameras across scenes. When two share a
    // target texture, the deeper one draws later and its picture stays.
    std::stable_sort(out.TextureCameras.begin(), out.TextureCameras.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth < b->Depth; });
}

} // namespace Engine
