/*
 * Asks for preset files through the platform's file dialog. Both requests go through launch, which
 * returns at once; the answer is called later with the chosen file.
 */
#include "ui/PresetFileAsker.h"

namespace padloom
{

void NativePresetFileAsker::askForFileToSave (Answer answer)
{
    // The file is written at exactly the chosen path: no extension is added.
    launch ("Please select manta file or enter filename",
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                | juce::FileBrowserComponent::warnAboutOverwriting,
            std::move (answer));
}

void NativePresetFileAsker::askForFileToLoad (Answer answer)
{
    launch ("Please select a .manta file to load",
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            std::move (answer));
}

void NativePresetFileAsker::launch (const juce::String& title, int flags, Answer answer)
{
    // The chooser is stored outside this function because it must live until the dialog is
    // finished. A new launch replaces it, and destroying a chooser ends its dialog.
    chooser = std::make_unique<juce::FileChooser> (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   "*.manta", true);

    chooser->launchAsync (flags, [answer = std::move (answer)] (const juce::FileChooser& finished)
    {
        answer (finished.getResult());   // empty when cancelled
    });
}

} // namespace padloom
