#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/ui/PointerEvents.h"

#include <string>

namespace Engine
{

class Text;

// A one-line text field. A press on it gives it the keyboard (one field at a time has it); while it has
// it, typed text is added and the erase key takes the last character off. Its text shows in textComponent,
// with a caret while it has the keyboard. Hit testing needs a raycast target on it, usually its Image.
//
// Scene fields: "textComponent" [none] (a Text below it), "text" [""], "characterLimit" [0: none].
class InputField : public Component, public PointerHandler
{
    ENGINE_COMPONENT("InputField")
public:
    Handle<Text> TextComponent;
    int CharacterLimit = 0;

    static void Reflect(TypeBuilder<InputField>& type);

    const std::string& GetText() const { return _text; }

    void SetText(std::string text);
    bool IsFocused() const;
    void Focus();

    void OnPointerClick(const PointerEventData& event) override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Show();

    std::string _text;
    bool _shownFocused = false;
};

} // namespace Engine
