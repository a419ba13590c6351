/*
 * Builds scenes and templates from JSON texts and checks the objects, the error lines and the
 * reuse of parses that come out. The fixture points the asset root at a temporary folder, and
 * tests write small files there or hand a text straight to ParseSceneText. A text is parsed to an
 * asset first, and BuildSceneAsset then turns the asset into objects in a Runtime, so syntax
 * faults show at the parse and wrong names or values at the build. LoadSceneNow, LoadSceneAsync
 * and Instantiate go the same way from files, with parses kept or prefetched by SceneAssets. Type
 * registry, asset root and template cache are shared state, so types must be registered and the
 * root set before anything is built.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/platform/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneAssets.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneLoadOperation.h"
#include "engine/scene/TypeRegistry.h"

using namespace Engine;

namespace
{

enum class Mood
{
    Calm = 0,
    // The gap after 0 matters: a reader that took a name's place in the table for its value would
    // give 1 here, and the check for Busy would fail.
    Busy = 5,
};

} // namespace

// The unnamed namespace is closed around this because a specialization has to stand in a namespace
// that encloses the template's own. It also has to come before Tunable's Reflect, which uses the
// names for its State field.
template <>
struct Engine::EnumNames<Mood>
{
    static constexpr bool Defined = true;
    // These are the words a scene file writes for the value: "State": "Busy" gives Mood::Busy,
    // while "Sleepy" is in neither pair and is reported.
    static constexpr std::pair<const char*, Mood> Values[] = {{"Calm", Mood::Calm}, {"Busy", Mood::Busy}};
};

namespace
{

// A group of values inside one component field, written in a file as a nested object such as
// {"amplitude": 0.25, "count": 3}.
struct Preset
{
    float Amplitude = 1.0f;
    int Count = 0;

    // The quoted names are the keys in the file. They are lower case here, unlike the members, so
    // a file must write "amplitude" and not "Amplitude".
    static void Reflect(StructFields<Preset>& f) { f.Field("amplitude", &Preset::Amplitude).Field("count", &Preset::Count); }
};

// Carries a field of each kind these tests load: numbers, a flag, a text, a vector, a named enum
// value, references to an object and to a component, a list of references and a nested struct.
class Tunable : public Component
{
    ENGINE_COMPONENT("Tunable")
public:
    // The defaults differ from the values the first test's files set, so a field that was skipped
    // can be told from one that was read.
    float Speed = 100.0f;
    int Target = 1;
    bool Flag = false;
    std::string Label = "default";
    Vec3 Offset{0.0f};
    Mood State = Mood::Calm;
    // A file writes this as a path from the scene's root, such as "Level/Gate".
    Handle<GameObject> Other;
    // Written as the path of an object too, but it ends up holding the Tunable on that object. An
    // object without one is an error.
    Handle<Tunable> Peer;
    std::vector<Handle<GameObject>> Items;
    Preset Shape;
    // Left out of Reflect, so no file can set it: only Awake writes it.
    bool SawOtherInAwake = false;

    // Each quoted name is both the key looked for in the file and the name used in error lines. A
    // key that is not listed here is reported as an unknown field.
    static void Reflect(TypeBuilder<Tunable>& t)
    {
        t.Field("Speed", &Tunable::Speed)
            .Field("Target", &Tunable::Target)
            .Field("Flag", &Tunable::Flag)
            .Field("Label", &Tunable::Label)
            .Field("Offset", &Tunable::Offset)
            .Field("State", &Tunable::State)
            .Field("Other", &Tunable::Other)
            .Field("Peer", &Tunable::Peer)
            .Field("Items", &Tunable::Items)
            .Field("Shape", &Tunable::Shape);
    }

protected:
    // Once a load has returned, the order of its steps can't be seen any more, so the component
    // notes at wake time whether its reference already led to an object.
    void Awake() override { SawOtherInAwake = Other.IsAlive(); }
};

class SceneFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before any build: components are looked up by type name while building, and a
        // name that isn't registered gives an error and no component.
        TypeRegistry::Get().Register<Tunable>();
        // The test's name is part of the folder's name, which keeps the files of one test away
        // from those of the next.
        _root = std::filesystem::temp_directory_path() /
                ("bmb-scenefile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_root / "templates");
        std::filesystem::create_directories(_root / "scenes");
        // Read before the root is replaced, since TearDown has to give the old one back to the
        // tests that follow.
        _previousRoot = Resources::AssetsRoot();
        Resources::SetAssetsRoot(_root);
    }

    void TearDown() override
    {
        // The root goes back first, so it does not point at a folder that has just been removed.
        // The Runtime of a test is a local of its body and is already destroyed here.
        Resources::SetAssetsRoot(_previousRoot);
        std::filesystem::remove_all(_root);
    }

    // Writing the same path again replaces the old text. The cache and prefetch tests lean on this
    // to change a file between two loads.
    void Write(const std::string& relative, const std::string& text)
    {
        // Lets a test write into folders SetUp did not make, such as levels/ or templates/track/.
        std::filesystem::create_directories((_root / relative).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and a load on the next line reads the whole text.
        std::ofstream(_root / relative) << text;
    }

    std::filesystem::path _root;
    std::filesystem::path _previousRoot;
};

} // namespace

TEST_F(SceneFiles, FieldsReferencesAndTemplatesBuild)
{
    // The comment line inside the text belongs to the test: files may carry comments, and the load
    // below must give no error for it.
    Write("templates/Cube.json", R"({
        // a cube with its own settings
        "name": "Cube", "layer": 9,
        "components": [{"type": "Tunable", "Speed": 3, "Label": "cube"}],
        "children": [{"name": "Mesh", "scale": 0.5}]
    })");
    // Track refers to Gate and Cube1, which come after it in the file, and to Mesh, which exists
    // only once the template is built. Its paths can therefore be resolved only when the whole
    // tree stands. Cube1 sets nothing but Target on its Tunable, so its Label has to come from the
    // template.
    Write("scenes/test_scene.json", R"({"objects": [
        {"name": "Level", "position": [0, 1, 2], "rotation": [0, 90, 0], "children": [
            {"name": "Track", "components": [{"type": "Tunable",
                "Speed": 12.5, "Target": 120, "Flag": true, "Offset": [1, 2, 3], "State": "Busy",
                "Other": "Level/Gate", "Peer": "Level/Cube1", "Items": ["Level/Cube1/Mesh", "Level/Gate"],
                "Shape": {"amplitude": 0.25, "count": 3}}]},
            {"name": "Gate", "tag": "Finish", "active": false},
            {"template": "Cube", "name": "Cube1", "position": [0, 0, 5],
             "components": [{"type": "Tunable", "Target": 7}]}
        ]}
    ]})");

    Runtime world;
    LogCapture log;
    ASSERT_TRUE(world.LoadSceneNow("test_scene"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Joined();

    GameObject* track = world.Find("Level/Track");
    ASSERT_NE(track, nullptr);
    auto* t = track->GetComponent<Tunable>();
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(t->Speed, 12.5f);
    EXPECT_EQ(t->Target, 120);
    EXPECT_TRUE(t->Flag);
    EXPECT_EQ(t->Label, "default") << "a field left out keeps its creation default";
    EXPECT_EQ(t->Offset, Vec3(1, 2, 3));
    EXPECT_EQ(t->State, Mood::Busy);
    EXPECT_EQ(t->Other.Get(), world.Find("Level/Gate"));
    EXPECT_TRUE(t->SawOtherInAwake) << "references are resolved before anything wakes";
    ASSERT_EQ(t->Items.size(), 2u);
    EXPECT_EQ(t->Items[0].Get(), world.Find("Level/Cube1/Mesh"));
    EXPECT_FLOAT_EQ(t->Shape.Amplitude, 0.25f);
    EXPECT_EQ(t->Shape.Count, 3);

    GameObject* cube = world.Find("Level/Cube1");
    ASSERT_NE(cube, nullptr);
    // The file gives the path of the object, and the handle holds the component found on it.
    EXPECT_EQ(t->Peer.Get(), cube->GetComponent<Tunable>());
    // The instance names no layer, so the template's 9 stays.
    EXPECT_EQ(cube->Layer(), 9);
    EXPECT_EQ(cube->ComponentCount(), 1u) << "instance settings go to the template's component";
    EXPECT_EQ(cube->GetComponent<Tunable>()->Target, 7);
    EXPECT_EQ(cube->GetComponent<Tunable>()->Label, "cube");
    // Level turns 90 degrees about y, which takes the local (0, 0, 5) to (5, 0, 0). Adding Level's
    // position (0, 1, 2) leaves x at 5.
    EXPECT_NEAR(cube->GetTransform().Position().x, 5.0f, 1e-5f) << "placed under the rotated level";
    // Find reaches Gate by its path although it is inactive.
    EXPECT_FALSE(world.Find("Level/Gate")->ActiveSelf());
    EXPECT_EQ(world.Find("Level/Gate")->Tag(), "Finish");
}

// Runs a table of texts that parse but hold one fault of meaning each, and looks for the words a
// user needs to find the fault.
TEST_F(SceneFiles, EachFaultIsOneErrorLineNamingFileObjectAndField)
{
    struct Case
    {
        const char* Name;
        // The text of a single object, which the loop puts between {"objects": [ and ]}.
        const char* Objects;
        const char* Expected;
    };
    // The number cases sit just past what a field can hold. 4294967296 is 2 to the 32nd, which cut
    // to 32 bits would become 0 without a word. 1e300 fits the double the parser reads but not a
    // float, so it has to be caught at the build.
    const Case cases[] = {
        {"unknown component", R"({"name": "A", "components": [{"type": "Nope"}]})",
         "faults.json: object '/A': unknown component 'Nope'"},
        {"unknown field", R"({"name": "A", "components": [{"type": "Tunable", "Sped": 1}]})",
         "faults.json: object '/A': unknown field 'Sped' of Tunable"},
        {"wrong type", R"({"name": "A", "components": [{"type": "Tunable", "Target": "many"}]})",
         "faults.json: object '/A': field 'Target' of Tunable: expected a whole number, got \"many\""},
        {"missing path", R"({"name": "A", "components": [{"type": "Tunable", "Other": "A/Missing"}]})",
         "faults.json: object '/A': field 'Other' of Tunable: no object at path 'A/Missing'"},
        {"path to an object without the component",
         R"({"name": "A", "children": [{"name": "B"}], "components": [{"type": "Tunable", "Peer": "A/B"}]})",
         "field 'Peer' of Tunable: expected an object with a Tunable, '/A/B' has none"},
        {"bad enum name", R"({"name": "A", "components": [{"type": "Tunable", "State": "Sleepy"}]})",
         "field 'State' of Tunable: expected one of the names"},
        {"missing template", R"({"name": "A", "children": [{"template": "Ghost"}]})", "template 'Ghost'"},
        {"bad layer", R"({"name": "A", "layer": 40})", "field 'layer': expected a layer 0..31"},
        // These once aborted the program or wrapped silently.
        {"name not a text", R"({"name": 7, "components": [{"type": "Tunable"}]})",
         "field 'name': expected a text, got 7"},
        {"whole number past int", R"({"name": "A", "components": [{"type": "Tunable", "Target": 4294967296}]})",
         "field 'Target' of Tunable: expected a whole number, got 4294967296 (out of range)"},
        {"whole number written as a huge float",
         R"({"name": "A", "components": [{"type": "Tunable", "Target": 1e300}]})",
         "field 'Target' of Tunable: expected a whole number, got 1e+300"},
        {"number past a float", R"({"name": "A", "components": [{"type": "Tunable", "Speed": 1e300}]})",
         "field 'Speed' of Tunable: expected a number, got 1e+300 (out of range)"},
        {"vector past a float", R"({"name": "A", "position": [0, 1e300, 0]})", "field 'position': expected numbers"},
        {"a list where a number goes is named, not printed",
         R"({"name": "A", "components": [{"type": "Tunable", "Speed": [[1, 2], [3]]}]})",
         "field 'Speed' of Tunable: expected a number, got a list of 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Runtime world;
        LogCapture log;
        std::string error;
        auto asset = ParseSceneText(std::string(R"({"objects": [)") + c.Objects + "]}", "faults.json", &error);
        // The parse must succeed for every case, or the build that should find the fault would not
        // be reached.
        ASSERT_TRUE(asset) << error;
        std::vector<std::string> errors;
        auto roots = BuildSceneAsset(*asset, world, nullptr, nullptr, &errors);
        EXPECT_EQ(roots.size(), 1u) << "the object is still built";
        ASSERT_GE(errors.size(), 1u);
        // Searched for anywhere in the line, because several cases leave out the file and object
        // that stand in front.
        EXPECT_NE(errors.front().find(c.Expected), std::string::npos) << errors.front();
        // Runs the object that was built in spite of its fault, so that trouble from a field left
        // unset would show here.
        world.Frame(0.02f);
    }
}

TEST_F(SceneFiles, SyntaxErrorNamesLineAndColumn)
{
    std::string error;
    // The comma that stands in place of a value is character 12 of the third line: two spaces,
    // seven characters of "layer" with its quotes, a colon and a space come before it.
    auto asset = ParseSceneText("{\n  \"name\": \"A\",\n  \"layer\": ,\n}", "broken.json", &error);
    EXPECT_FALSE(asset);
    EXPECT_EQ(error.rfind("broken.json:3:12: syntax error", 0), 0u) << error;
}

TEST_F(SceneFiles, NumbersPastADoubleAndDeepNestingAreOneErrorEach)
{
    struct Case
    {
        std::string Text;
        const char* Expected;
    };

    // In the nested case the first '[' is at column 27 and is already level 2, inside the object.
    // The 128th '[' is then level 129, the first one too deep, at column 27 + 127 = 154.
    const Case cases[] = {
        {R"({"name": "A", "position": [0, 1e400, 0]})", "huge.json: number overflow parsing '1e400'"},
        {R"({"name": "A", "children": )" + std::string(15000, '[') + std::string(15000, ']') + "}",
         "huge.json:1:154: nested deeper than 128 levels"},
        // Brackets inside texts and comments are not nesting.
        {"{\"name\": \"[[[[\" // {{{{\n, \"layer\": }", "huge.json:2:12: syntax error"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(ParseSceneText(c.Text, "huge.json", &error));
        // An rfind from position 0 can match only at the start, so this asks whether the error
        // begins with the expected text.
        EXPECT_EQ(error.rfind(c.Expected, 0), 0u) << error;
    }
}

TEST_F(SceneFiles, ABigTextsDepthIsCheckedBesideItsParseAndStaysItsOneFault)
{
    // Texts past the size whose depth is checked on a worker thread while the parse runs.
    const std::string padding(DEPTH_CHECKED_BESIDE_BYTES, ' ');
    // Enough brackets to pass the size limit without padding, as the assertion in the loop
    // confirms.
    const size_t deep = 300000;
    struct Case
    {
        const char* Name;
        std::string Text;
        const char* Expected; // the start of the one error (null: it parses)
    };

    // The children of the third case start at column 14, so the fault is at 14 + 127 = 141, and it
    // must win over the missing closing brackets. In the syntax case the faulty brace is character
    // 24 after the padding, so the expected 262168 holds only while the padding is 262144 bytes. A
    // change of that constant has to change this column too.
    const Case cases[] = {
        {"plain", R"({"objects": [{"name": "A"}]})" + padding, nullptr},
        {"too deep", "{\"name\": \"A\", \"children\": " + std::string(deep, '[') + std::string(deep, ']') + "}",
         "big.json:1:154: nested deeper than 128 levels"},
        {"too deep and broken after", "{\"children\": " + std::string(deep, '[') + padding + "}",
         "big.json:1:141: nested deeper than 128 levels"},
        {"a syntax error", padding + R"({"name": "A", "layer": })", "big.json:1:262168: syntax error"},
        {"a number past a double", padding + R"({"name": "A", "position": [0, 1e400, 0]})",
         "big.json: number overflow parsing '1e400'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // If the limit were raised past a case's size, the case would quietly test the path for
        // small texts instead.
        ASSERT_GE(c.Text.size(), DEPTH_CHECKED_BESIDE_BYTES);
        std::string error;
        const auto asset = ParseSceneText(c.Text, "big.json", &error);
        if (!c.Expected)
        {
            EXPECT_TRUE(asset) << error;
            continue;
        }
        EXPECT_FALSE(asset);
        EXPECT_EQ(error.rfind(c.Expected, 0), 0u) << error;
    }
}

TEST_F(SceneFiles, SceneAndTemplateNamesNeverReachOutsideTheirFolders)
{
    // The file really exists one folder up from scenes/ and templates/, so a name that got through
    // would find something to load.
    Write("levels/Outside.json", R"({"name": "Outside"})");
    Write("templates/track/Inside.json", R"({"name": "Inside"})");
    Runtime world;
    LogCapture log;
    // A scene name may hold no folder at all, so "sub/scene" is refused here although template
    // names may have folders.
    for (const char* scene : {"../levels/Outside", "sub/scene", "", ".hidden"})
    {
        EXPECT_FALSE(world.LoadSceneNow(scene)) << scene;
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "is not a plain scene name"), 4) << log.Joined();
    // The second name starts in a permitted folder and then climbs out of it. The last stays
    // inside, but its empty part between the slashes is refused as well.
    for (const char* name : {"../levels/Outside", "track/../../levels/Outside", "/levels/Outside", "track//Inside"})
    {
        EXPECT_EQ(Instantiate(name), nullptr) << name;
    }
    EXPECT_EQ(log.Count(LogLevel::Error, "is not a template name"), 4) << log.Joined();
    EXPECT_NE(Instantiate("track/Inside"), nullptr) << "folders below templates/ are fine";
    world.Frame(0.02f);
}

TEST_F(SceneFiles, MalformedSceneLeavesTheWorldRunning)
{
    Write("scenes/broken.json", "{\"objects\": [ {\"name\": ");
    Runtime world;
    world.CreateObject("Survivor");
    LogCapture log;
    EXPECT_FALSE(world.LoadSceneNow("broken"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << log.Joined();
    // The text breaks off on its first line, so the position in the error starts with 1.
    EXPECT_TRUE(log.Contains("scenes/broken.json:1:"));
    EXPECT_NE(world.Find("Survivor"), nullptr) << "the current scene stays";
    world.Frame(0.02f);
}

TEST_F(SceneFiles, TemplatesAreParsedOnceUntilTheCacheIsClearedOrTheyAreForgotten)
{
    Write("templates/Cube.json", R"({"name": "First"})");
    Runtime world;
    LogCapture log;
    // Instantiate is given no world: what it makes turns up in the Runtime that is alive at the
    // time.
    ASSERT_NE(Instantiate("Cube"), nullptr);
    EXPECT_NE(world.Find("First"), nullptr);
    EXPECT_EQ(Instantiate("Missing"), nullptr);

    // Changing the file is not enough to change what is built, because the kept parse is used
    // without looking at the file.
    Write("templates/Cube.json", R"({"name": "Second"})");
    Instantiate("Cube");
    EXPECT_EQ(world.Find("Second"), nullptr) << "the parse is kept";
    Instantiate("Missing");
    EXPECT_EQ(log.Count(LogLevel::Error, "template 'Missing' not found"), 1) << "a missing template is reported once";

    Resources::ClearCache();
    Instantiate("Cube");
    EXPECT_NE(world.Find("Second"), nullptr) << "read again after the cache is cleared";
    Instantiate("Missing");
    // The capture counts from its start, so 2 means one report before the clear and one after it.
    EXPECT_EQ(log.Count(LogLevel::Error, "template 'Missing' not found"), 2);

    // Forgetting one template reads that one again and keeps the others' parses.
    Write("templates/Cube.json", R"({"name": "Third"})");
    Write("templates/Other.json", R"({"name": "OtherFirst"})");
    // Puts the first text of Other into the cache before its file changes. Without this call the
    // check on OtherSecond would prove nothing.
    Instantiate("Other");
    Write("templates/Other.json", R"({"name": "OtherSecond"})");
    SceneAssets::Forget("Cube");
    Instantiate("Cube");
    Instantiate("Other");
    EXPECT_NE(world.Find("Third"), nullptr) << "the forgotten template is read again";
    EXPECT_EQ(world.Find("OtherSecond"), nullptr) << "the other template's parse is kept";
}

TEST_F(SceneFiles, AMadeTemplateIsUsedAsMadeWhereNoFileHoldsItAndIsCheckedLikeText)
{
    // Makers stay for the whole run: this one answers only names no other test uses.
    SceneAssets::AddTemplateMaker([](std::string_view name) -> std::optional<nlohmann::json> {
        // The maker captures nothing, so it can go on being asked after this test's locals are
        // gone.
        if (name == "MadeOnly" || name == "MadeAndFiled")
        {
            // The three braces around Part make a list holding one object. With two, children
            // would itself be an object.
            return nlohmann::json{{"name", "Made"}, {"layer", 4}, {"children", {{{"name", "Part"}}}}};
        }
        if (name == "MadeBadly")
        {
            // A list where a template must be an object. The error names templates/MadeBadly.json,
            // just as if a file had held it.
            return nlohmann::json::array();
        }
        // No value means the maker doesn't know the name. When no file has it either, the template
        // is reported as not found.
        return std::nullopt;
    });
    Write("templates/MadeAndFiled.json", R"({"name": "Filed"})");
    Runtime world;
    LogCapture log;
    GameObject* made = Instantiate("MadeOnly");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "Made");
    EXPECT_EQ(made->Layer(), 4);
    EXPECT_NE(made->Find("Part"), nullptr);
    GameObject* filed = Instantiate("MadeAndFiled");
    ASSERT_NE(filed, nullptr);
    EXPECT_EQ(filed->Name(), "Filed") << "a file of the name wins over a maker";
    EXPECT_EQ(Instantiate("MadeBadly"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "templates/MadeBadly.json: expected an object"), 1);
    EXPECT_EQ(Instantiate("MadeByNobody"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "template 'MadeByNobody' not found"), 1);
}

// A component type registered only after a file was first built (the Tunable of another test is a different one).
class LateTunable : public Component
{
    ENGINE_COMPONENT("LateTunable")
public:
    int Target = 0;

    // Registered by the test itself and not by SetUp, since the first two builds must meet the
    // type as an unknown one.
    static void Reflect(TypeBuilder<LateTunable>& t) { t.Field("Target", &LateTunable::Target); }
};

// Builds one parse three times in the same world and compares each result, registering a type
// before the last build.
TEST_F(SceneFiles, AParseBuiltAgainGivesTheSameObjectsAndSeesTypesRegisteredSince)
{
    // Two components of one type in the template: an instance's settings go to them in order, each build.
    Write("templates/Pair.json", R"({"name": "Pair", "components": [{"type": "Tunable", "Target": 1},
        {"type": "Tunable", "Target": 2}]})");
    std::string error;
    auto asset = ParseSceneText(R"({"objects": [
        {"template": "Pair", "name": "P1", "components": [{"type": "Tunable", "Label": "a"},
            {"type": "Tunable", "Label": "b"}, {"type": "Tunable", "Label": "c"}]},
        {"template": "Pair", "name": "P2", "components": [{"type": "Tunable", "Label": "d", "enabled": false}]},
        {"name": "Late", "components": [{"type": "LateTunable", "Target": 9}]}]})",
                                "rebuild.json", &error);
    ASSERT_TRUE(asset) << error;
    Runtime world;
    LogCapture log;
    // The cast is unchecked, so this may be given only objects whose components are all Tunables,
    // as those of P1 and P2 are.
    auto labels = [](const GameObject& object) {
        std::string text;
        for (size_t i = 0; i < object.ComponentCount(); ++i)
        {
            const auto& t = static_cast<const Tunable&>(object.ComponentAt(i));
            text += std::to_string(t.Target) + t.Label + (t.Enabled() ? " " : "(off) ");
        }
        return text;
    };
    for (int build = 0; build < 3; ++build)
    {
        SCOPED_TRACE(build);
        if (build == 2)
        {
            TypeRegistry::Get().Register<LateTunable>();
        }
        std::vector<std::string> errors;
        auto roots = BuildSceneAsset(*asset, world, nullptr, nullptr, &errors);
        ASSERT_EQ(roots.size(), 3u);
        // Entries a and b go to the template's two components with Target 1 and 2. Entry c finds
        // none left, so a new Tunable is added with the default Target of 1.
        EXPECT_EQ(labels(*roots[0]), "1a 2b 1c ") << "one more than the template has is added";
        // The single entry goes to the first component and switches it off. The second keeps the
        // template's Target of 2 and the class's own Label.
        EXPECT_EQ(labels(*roots[1]), "1d(off) 2default ");
        auto* late = roots[2]->GetComponent<LateTunable>();
        if (build < 2)
        {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors.front().find("unknown component 'LateTunable'"), std::string::npos) << errors.front();
            // The object Late is still built and only lacks the component.
            EXPECT_EQ(late, nullptr);
        }
        else
        {
            // The message is evaluated only when the check fails, that is when there is a first
            // error to show.
            EXPECT_TRUE(errors.empty()) << errors.front();
            ASSERT_NE(late, nullptr) << "a type registered after the first build is found";
            EXPECT_EQ(late->Target, 9);
        }
    }
}

TEST_F(SceneFiles, ATemplatePlacedManyTimesInOneBuildGivesEachPlaceItsOwnObjects)
{
    // The same template at several depths of one build, nested in another template placed twice, and a
    // missing one placed twice: every place is built whole with its own settings, every miss is told.
    Write("templates/Leaf.json", R"({"name": "Leaf", "components": [{"type": "Tunable", "Speed": 1}],
        "children": [{"name": "Tip"}]})");
    Write("templates/Branch.json", R"({"name": "Branch", "children": [
        {"template": "Leaf", "name": "L1"},
        {"template": "Leaf", "name": "L2", "components": [{"type": "Tunable", "Speed": 2}]}]})");
    Write("templates/Tree.json", R"({"name": "Tree", "children": [
        {"template": "Branch", "name": "B1"}, {"template": "Leaf", "name": "L3", "position": [0, 0, 3]},
        {"template": "Branch", "name": "B2"}, {"template": "Ghost", "name": "G1"}, {"template": "Ghost", "name": "G2"}]})");
    Runtime world;
    LogCapture log;
    ASSERT_NE(Instantiate("Tree"), nullptr);
    // G1 and G2 both name the missing template, yet the log gets one line for it.
    EXPECT_EQ(log.Count(LogLevel::Error, "template 'Ghost' not found"), 1) << log.Joined();
    EXPECT_NE(world.Find("Tree/G1"), nullptr) << "a missing template leaves a plain object in its place";
    EXPECT_NE(world.Find("Tree/G2"), nullptr);

    struct Case
    {
        const char* Path;
        float Speed;
    };
    // Only L2 gives a Speed of its own. It must show in both branches and must not leak into L1 or
    // L3, which share the same template.
    const Case cases[] = {
        {"Tree/B1/L1", 1.0f}, {"Tree/B1/L2", 2.0f}, {"Tree/L3", 1.0f}, {"Tree/B2/L1", 1.0f}, {"Tree/B2/L2", 2.0f}};
    // Holds the components met so far: an insert that fails means two places share one.
    std::set<const Tunable*> seen;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Path);
        GameObject* leaf = world.Find(c.Path);
        ASSERT_NE(leaf, nullptr);
        ASSERT_EQ(leaf->ComponentCount(), 1u);
        const Tunable* t = leaf->GetComponent<Tunable>();
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->Speed, c.Speed);
        EXPECT_TRUE(seen.insert(t).second) << "each place has its own component";
        EXPECT_NE(world.Find(std::string(c.Path) + "/Tip"), nullptr);
    }

    // The next build asks the cache again: a template forgotten meanwhile is read anew.
    Write("templates/Leaf.json", R"({"name": "Leaf", "components": [{"type": "Tunable", "Speed": 5}]})");
    SceneAssets::Forget("Leaf");
    // Branch was not forgotten and keeps its parse, but the Leaf inside it is fetched by name
    // during the build. L1 sets no Speed, so it shows the new file's 5, and the Tip that file no
    // longer has is gone.
    GameObject* second = Instantiate("Branch");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->Find("L1"), nullptr);
    EXPECT_FLOAT_EQ(second->Find("L1")->GetComponent<Tunable>()->Speed, 5.0f);
    EXPECT_EQ(second->Find("L1/Tip"), nullptr);
}

// Each level asks for the same template again, so only the depth limit ends the build. The levels
// made up to there stay, and the caller still gets an object.
TEST_F(SceneFiles, TemplateThatContainsItselfStops)
{
    Write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    Runtime world;
    LogCapture log;
    EXPECT_NE(Instantiate("Loop"), nullptr);
    EXPECT_TRUE(log.Contains("nests deeper than 16 levels"));
}

TEST_F(SceneFiles, BackgroundLoadReportsProgressAndSwitchesScene)
{
    Write("scenes/next.json", R"({"objects": [{"name": "Arrived"}]})");
    Runtime world;
    world.CreateObject("Leaving");
    auto op = world.LoadSceneAsync("next");
    // Holds the switch back, so the state between a finished parse and the new scene can be looked
    // at.
    op->AllowSceneActivation = false;
    world.Frame(0.02f);
    // Waits for the parse on its worker, so the progress seen after the next frame does not depend
    // on timing.
    op->WaitForParse();
    world.Frame(0.02f);
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_NE(world.Find("Leaving"), nullptr) << "held until activation is allowed";
    op->AllowSceneActivation = true;
    // The switch happens inside a frame: setting the flag alone leaves the old scene in place.
    world.Frame(0.02f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(world.Find("Leaving"), nullptr);
    EXPECT_NE(world.Find("Arrived"), nullptr);
    EXPECT_EQ(world.ActiveScene().Name(), "next");
}

// Changes, removes or breaks the file between a prefetch and its load, and expects what a plain
// read at load time would give, errors included.
TEST_F(SceneFiles, APrefetchedSceneIsWhatItsFileHoldsWhenItIsLoaded)
{
    const std::string first = R"({"objects": [{"name": "First"}]})";
    const std::string second = R"({"objects": [{"name": "Second"}]})";
    const std::string broken = R"({"objects": [{"name": )";

    struct Case
    {
        const char* Name;
        // A pointer, so that null can stand for a missing file, which is a different case from an
        // empty one.
        const std::string* AtPrefetch; // the file's text when the prefetch starts (null: no file)
        const std::string* AtLoad;     // and when the scene is loaded
        const char* Prefetched;        // the scene prefetched
        const char* Arrived;           // the first object of the loaded scene (null: it does not load)
        const char* Error;             // the one error line of the load (null: none)
    };

    const Case cases[] = {
        {"unchanged", &first, &first, "next", "First", nullptr},
        {"changed after the prefetch", &first, &second, "next", "Second", nullptr},
        {"written after the prefetch", nullptr, &first, "next", "First", nullptr},
        {"gone after the prefetch", &first, nullptr, "next", nullptr, "scene 'next' not found"},
        {"malformed, reported once", &broken, &broken, "next", nullptr, "scenes/next.json:1:"},
        {"mended after the prefetch", &broken, &first, "next", "First", nullptr},
        {"broken after the prefetch", &first, &broken, "next", nullptr, "scenes/next.json:1:"},
        {"another scene prefetched", &first, &first, "other", "First", nullptr},
        {"a name outside the folder is not read", &first, &first, "../next", "First", nullptr},
    };
    const auto put = [&](const std::string* text) {
        if (text)
        {
            Write("scenes/next.json", *text);
        }
        else
        {
            // Removing a file that isn't there returns false and does not throw, so this works
            // whatever the case before left behind.
            std::filesystem::remove(_root / "scenes/next.json");
        }
    };
    // The name of the first object a parse builds.
    const auto firstObject = [](const SceneAsset& asset) {
        // The Runtime lives only for this call. The name is returned as a string of its own,
        // because the objects go with the world.
        Runtime world;
        const auto roots = BuildSceneAsset(asset, world, nullptr, nullptr);
        return roots.empty() ? std::string() : roots.front()->Name();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        put(c.AtPrefetch);
        SceneAssets::Prefetch(c.Prefetched);
        put(c.AtLoad);
        // Starts after the prefetch was asked for, so the one line expected of a malformed file is
        // the one that comes with its load.
        LogCapture log;
        const auto asset = SceneAssets::ReadSceneUncached("next");
        if (c.Arrived)
        {
            ASSERT_TRUE(asset);
            EXPECT_EQ(firstObject(*asset), c.Arrived);
        }
        else
        {
            EXPECT_FALSE(asset);
        }
        EXPECT_EQ(log.Count(LogLevel::Error), c.Error ? 1 : 0) << log.Joined();
        if (c.Error)
        {
            EXPECT_TRUE(log.Contains(c.Error)) << log.Joined();
        }
        // A prefetch is taken once: the next load reads the file again.
        put(&second);
        // The file now holds Second, so getting First here would mean the prefetch had been used
        // twice.
        const auto again = SceneAssets::ReadSceneUncached("next");
        ASSERT_TRUE(again);
        EXPECT_EQ(firstObject(*again), "Second");
        // A prefetch for another scene may still be waiting, and it must not reach the next case.
        SceneAssets::DropPrefetch();
    }
}

// Checks that LoadSceneAsync works with a prefetch as the direct read does, and that the newer of
// two prefetches counts.
TEST_F(SceneFiles, ASceneLoadedInTheBackgroundTakesItsPrefetch)
{
    Write("scenes/next.json", R"({"objects": [{"name": "Early"}]})");
    SceneAssets::Prefetch("next");
    Write("scenes/next.json", R"({"objects": [{"name": "Late"}]})");
    SceneAssets::Prefetch("next"); // the second prefetch takes the place of the first
    Runtime world;
    auto op = world.LoadSceneAsync("next");
    op->WaitForParse();
    // One frame is enough, because the parse is finished and activation was not held back.
    world.Frame(0.02f);
    EXPECT_TRUE(op->IsDone());
    EXPECT_NE(world.Find("Late"), nullptr);
    EXPECT_EQ(world.Find("Early"), nullptr);
}
