// kelvane-cli snapshot: one page of the real editor rendered to a PNG without a window,
// and optionally every visible component's place on the canvas as JSON. JUCE's GUI
// still needs a display (run it under xvfb-run on a machine without one).

#include "Cli.h"
#include "editor/FrameRules.h"
#include "editor/PluginEditor.h"

#include <cxxabi.h>
#include <iostream>
#include <memory>

namespace cli
{
namespace
{
// Ties each --page name to the editor page it opens. snapshot compares names exactly, so "sound"
// in lower case is refused.
struct PageName
{
    const char* name;
    EditorPage page;
};

const PageName pageNames[] { { "SOUND", EditorPage::sound },    { "MOVEMENT", EditorPage::movement }, { "DESIGN", EditorPage::design },
                             { "MOD", EditorPage::modEnv },     { "EFFECTS", EditorPage::effects },   { "MELODY", EditorPage::melodyLab },
                             { "BROWSER", EditorPage::browser } };

// The component's own class name, without namespaces or template arguments.
juce::String className (const juce::Component& c)
{
    // typeid gives the mangled name. __cxa_demangle returns a malloc'd string, freed here by
    // std::free, and sets status 0 on success; otherwise the mangled text is used as it is.
    const char* mangled = typeid (c).name();
    int status = 0;
    std::unique_ptr<char, void (*) (void*)> demangled (abi::__cxa_demangle (mangled, nullptr, nullptr, &status), std::free);
    juce::String name = status == 0 ? demangled.get() : mangled;
    // Template arguments are cut first so that a "::" inside them cannot be taken as the last one:
    // "ns::Widget<a::B>" becomes "ns::Widget" and then "Widget".
    name = name.upToFirstOccurrenceOf ("<", false, false);
    return name.fromLastOccurrenceOf ("::", false, false);
}

// Only buttons, labels, combo boxes and text editors report text; any other component gets an
// empty string.
juce::String textOf (const juce::Component& c)
{
    if (auto* button = dynamic_cast<const juce::Button*> (&c))
        return button->getButtonText();
    if (auto* label = dynamic_cast<const juce::Label*> (&c))
        return label->getText();
    if (auto* box = dynamic_cast<const juce::ComboBox*> (&c))
        return box->getText();
    if (auto* editor = dynamic_cast<const juce::TextEditor*> (&c))
        return editor->getText();
    return {};
}

// Depth first; `area` is the component's rectangle in canvas units.
void listComponent (const juce::Component& c, juce::Rectangle<float> area, std::string& out)
{
    // The first entry follows the opening '[' directly and later ones get a comma. out is never
    // empty here, because boundsJson starts it.
    out += out.back() == '[' ? "\n    " : ",\n    ";
    out += "{\"type\":" + jsonString (className (c)) + ",\"componentID\":" + jsonString (c.getComponentID()) +
           ",\"name\":" + jsonString (c.getName()) + ",\"text\":" + jsonString (textOf (c)) + ",\"x\":" + jsonFloat (area.getX()) +
           ",\"y\":" + jsonFloat (area.getY()) + ",\"w\":" + jsonFloat (area.getWidth()) + ",\"h\":" + jsonFloat (area.getHeight()) +
           ",\"parent\":" + jsonString (className (*c.getParentComponent())) + "}";
    for (auto* child : c.getChildren())
        if (child->isVisible())
            listComponent (*child, child->getBounds().toFloat() + area.getPosition(), out);
}

std::string boundsJson (const KelvaneEditor& editor, const char* pageName, double scale)
{
    std::string out = "{\"page\":" + jsonString (pageName) + ",\"scale\":" + jsonFloat (scale) + ",\"components\":[";
    // Laid-out children carry the canvas scale as their transform, so their own bounds are
    // canvas units; any other child is placed in window pixels.
    const auto canvasScale = (float) editor.getScale();
    for (auto* child : editor.getChildren())
        if (child->isVisible())
            listComponent (*child,
                           child->isTransformed() ? child->getBounds().toFloat() : child->getBoundsInParent().toFloat() / canvasScale, out);
    return out + "\n]}\n";
}

// The target is replaced only by a complete file.
bool writeComplete (const juce::File& target, const void* data, size_t size)
{
    // The temporary file sits beside the target, and the stream is closed at the end of the inner
    // block before the swap. On any failure, the target is left as it was.
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream stream (temp.getFile());
        if (! stream.openedOk() || ! stream.write (data, size))
            return false;
        stream.flush();
        if (stream.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}
} // namespace

int snapshot (Args& args)
{
    const auto pageText = args.text ("--page");
    const auto out = args.text ("--out");
    const double scale = args.number ("--scale").value_or (1.0);
    const int program = programFlag (args).value_or (0);
    const auto boundsPath = args.text ("--bounds");
    args.finish();

    if (! pageText)
        throw UsageError { "--page NAME is required (SOUND, MOVEMENT, DESIGN, MOD, EFFECTS, MELODY, BROWSER)" };
    // An exact, case-sensitive match. The loop keeps the last match, and the names in pageNames
    // are all distinct.
    const PageName* chosen = nullptr;
    for (const auto& p : pageNames)
        if (*pageText == p.name)
            chosen = &p;
    if (chosen == nullptr)
        throw UsageError { "unknown page '" + *pageText + "' (SOUND, MOVEMENT, DESIGN, MOD, EFFECTS, MELODY, BROWSER)" };
    if (! out)
        throw UsageError { "--out FILE.png is required" };
    if (scale < frame::minScale || scale > frame::maxScale)
        throw UsageError { "--scale must be 0.55..1.5" };

    const auto pngFile = juce::File::getCurrentWorkingDirectory().getChildFile (*out);
    // jsonFile is used only when --bounds was given.
    const auto jsonFile = boundsPath ? juce::File::getCurrentWorkingDirectory().getChildFile (*boundsPath) : juce::File();

    juce::ScopedJuceInitialiser_GUI juce;
    KelvaneProcessor processor;
    // Set before the editor exists, so the editor is created over the chosen program's values.
    processor.setCurrentProgram (program);
    std::string json;
    // The PNG and the JSON are both built in memory while the editor lives. They are written to
    // disk only after the editor is destroyed.
    juce::MemoryOutputStream png;
    {
        KelvaneEditor editor (processor);
        const auto size = frame::sizeFor (scale);
        // The window size follows from the scale through frame::sizeFor. The editor's own getScale
        // is what boundsJson later divides window pixels by.
        editor.setSize (size.x, size.y);
        editor.showPage (chosen->page);
        // One timer tick is run by hand, since no message loop runs here to drive the editor's
        // timer before the capture.
        editor.timerCallback();
        // Captured at a factor of 1.0 of the component's own pixels, so the PNG has exactly the
        // window size set above.
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return fail ("cannot encode the image");
        if (boundsPath)
            json = boundsJson (editor, chosen->name, editor.getScale());
    }
    if (! writeComplete (pngFile, png.getData(), png.getDataSize()))
        return fail ("cannot write " + pngFile.getFullPathName());
    // The bounds file is written only after the PNG succeeded, so a failed PNG write leaves both
    // targets untouched.
    if (boundsPath && ! writeComplete (jsonFile, json.data(), json.size()))
        return fail ("cannot write " + jsonFile.getFullPathName());
    std::cout << "{\"file\":" << jsonString (pngFile.getFullPathName()) << ",\"page\":" << jsonString (chosen->name)
              << ",\"scale\":" << jsonFloat (scale) << ",\"bytes\":" << pngFile.getSize() << "}" << std::endl;
    return ok;
}
} // namespace cli
