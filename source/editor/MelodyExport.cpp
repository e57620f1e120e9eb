// The Melody Lab panel's MIDI export: SAVE MIDI through an asynchronous chooser and DRAG
// MIDI through a finished file in the export folder. Both write through the processor's
// exports, which replace a file only when it is complete.

#include "editor/MelodyPanel.h"

namespace
{
bool factorySource (const juce::ComboBox& exportBox)
{
    return exportBox.getSelectedId() == 2;
}
const char* baseName (bool factory)
{
    return factory ? "Kelvane Factory Sequence" : "Kelvane Melody";
}
// "Kelvane Melody.mid", then "Kelvane Melody (2).mid", "Kelvane Melody (3).mid", …
// (JUCE's own numbering leaves out the space before the bracket).
juce::File firstFreeFile (const juce::File& folder, const juce::String& base)
{
    auto file = folder.getChildFile (base + ".mid");
    for (int n = 2; file.exists(); ++n)
        file = folder.getChildFile (base + " (" + juce::String (n) + ").mid");
    return file;
}
} // namespace

bool MelodyPanel::exportMidi (const juce::File& file)
{
    if (factorySource (exportBox))
        return processor.exportFactoryMidi (file, 36 + melody.key + 12 * melody.octave, melody.tempo);
    return processor.exportMelody (file);
}

void MelodyPanel::saveMidi()
{
    if (chooser != nullptr)
        return;
    // A fresh account may have no Documents folder; a chooser opened there could not save.
    auto folder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    if (! folder.isDirectory())
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto start = folder.getChildFile (juce::String (baseName (factorySource (exportBox))) + ".mid");
    chooser = std::make_unique<juce::FileChooser> ("Save MIDI", start, "*.mid", true);
    const int mode = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                     juce::FileBrowserComponent::warnAboutOverwriting;
    // The chooser dies with the panel, but a native dialog may still deliver late.
    chooser->launchAsync (mode, [safe = juce::Component::SafePointer<MelodyPanel> (this)] (const juce::FileChooser& fc) {
        if (auto* panel = safe.getComponent())
            panel->midiChosen (fc.getResult());
    });
}

void MelodyPanel::midiChosen (const juce::File& chosen)
{
    if (chosen != juce::File())
    {
        const auto file = chosen.getFileExtension().isEmpty() ? chosen.withFileExtension ("mid") : chosen;
        showStatus (exportMidi (file) ? "MIDI saved" : "MIDI save failed");
    }
    chooser.reset();
}

void MelodyPanel::dragMidi()
{
    dragMidiIn (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Kelvane/MIDI Exports"));
}

void MelodyPanel::dragMidiIn (const juce::File& folder)
{
    if (! folder.createDirectory())
    {
        showStatus ("Export folder unavailable");
        return;
    }
    const auto file = firstFreeFile (folder, baseName (factorySource (exportBox)));
    if (! exportMidi (file))
    {
        showStatus ("Enable factory Seq/Arp, or choose Melody Lab");
        return;
    }
    // The file is complete on disk before the drag offers it.
    showStatus (startFileDrag (file) ? "Drop on a DAW MIDI track" : "Use SAVE MIDI instead");
}
