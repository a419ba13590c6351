/*
 * Edits a line of text for whichever field a single shared focus handle points at. Focusing a
 * field redirects that handle without telling the previous holder, which finds out in its own
 * Update. Changes to the text or focus end in Show, which copies the text to the Text component
 * and adds the caret there, so the caret never enters the stored text.
 */
#include "engine/ui/InputField.h"

#include "engine/platform/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Text.h"

namespace Engine
{

namespace
{

Handle<InputField>& Focused()
{
    static Handle<InputField> focused;
    return focused;
}

// Removes the last UTF-8 character.
void EraseLast(std::string& text)
{
    while (!text.empty())
    {
        const unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        // Continuation bytes look like 10xxxxxx; popping goes on until a lead byte is gone. For C3
        // A9, A9 goes first, then C3 ends the loop.
        if ((last & 0xC0) != 0x80)
        {
            return;
        }
    }
}

size_t CharacterCount(const std::string& text)
{
    size_t n = 0;
    for (unsigned char c : text)
    {
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

} // namespace

void InputField::Reflect(TypeBuilder<InputField>& type)
{
    type.Field("textComponent", &InputField::TextComponent)
        .Field("text", &InputField::_text)
        .Field("characterLimit", &InputField::CharacterLimit);
}

void InputField::SetText(std::string text)
{
    // The character limit applies to typing only, so text set here may exceed it.
    _text = std::move(text);
    Show();
}

bool InputField::IsFocused() const
{
    return Focused().Get() == this;
}

void InputField::Focus()
{
    Focused() = Handle<InputField>(this);
    Show();
}

void InputField::OnPointerClick(const PointerEventData&)
{
    Focus();
}

void InputField::Start()
{
    Show();
}

void InputField::Update()
{
    if (!IsFocused())
    {
        // Focus went elsewhere since the last Show, so redraw once to drop the caret.
        if (_shownFocused)
        {
            Show();
        }
        return;
    }
    const Input& input = GetRuntime().GetInput();
    for (int i = 0; i < input.Backspaces(); ++i)
    {
        EraseLast(_text);
    }
    for (size_t i = 0; i < input.TypedText().size();)
    {
        // One UTF-8 character at a time, so that the limit counts characters.
        size_t length = 1;
        const unsigned char lead = static_cast<unsigned char>(input.TypedText()[i]);
        // The lead byte gives the sequence length: E2 takes three bytes.
        length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (CharacterLimit > 0 && CharacterCount(_text) >= static_cast<size_t>(CharacterLimit))
        {
            // The rest of this frame's typed text is dropped.
            break;
        }
        _text += input.TypedText().substr(i, length);
        i += length;
    }
    Show();
}

void InputField::OnDisable()
{
    if (IsFocused())
    {
        // Cleared before Show, which would otherwise draw the caret again.
        Focused() = {};
    }
    Show();
}

void InputField::Show()
{
    _shownFocused = IsFocused();
    if (Text* text = TextComponent.Get())
    {
        text->SetText(_shownFocused ? _text + "|" : _text);
    }
}

} // namespace Engine
