/*
 * Asks the user for a file or folder and delivers the result to a callback later. The native
 * questions differ in title, flags and pattern and all end in launch; the disabling asker forwards
 * each question with its answer wrapped, so that the panel is off in between. None of the calls
 * waits, so work that needs the file belongs in the answer.
 */
#include "ui/FileAsker.h"

namespace padloom
{

void NativeFileAsker::askForFileToSave (Answer answer)
{
    // The file is written at exactly the chosen path: no extension is added.
    launch ("Please select manta file or enter filename",
            juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::warnAboutOverwriting, "*.manta",
            std::move (answer));
}

void NativeFileAsker::askForFileToLoad (Answer answer)
{
    askForFileToOpen ("Please select a .manta file to load", "*.manta", std::move (answer));
}

void NativeFileAsker::askForFileToOpen (const juce::String& title, const juce::String& patterns, Answer answer)
{
    launch (title, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, patterns, std::move (answer));
}

void NativeFileAsker::askForFolder (const juce::String& title, Answer answer)
{
    launch (title, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories, {}, std::move (answer));
}

void NativeFileAsker::launch (const juce::String& title, int flags, const juce::String& patterns, Answer answer)
{
    // launchAsync returns at once, so the chooser has to live on in a member; a local one would
    // close its dialog on return.
    chooser = std::make_unique<juce::FileChooser> (title, juce::File::getSpecialLocation (juce::File::userHomeDirectory), patterns, true);

    chooser->launchAsync (flags, [answer = std::move (answer)] (const juce::FileChooser& finished) {
        answer (finished.getResult()); // empty when cancelled
    });
}

//==================================================================================================
DisablingFileAsker::DisablingFileAsker (juce::Component& panelToDisable, std::unique_ptr<FileAsker>& asker) : panel (panelToDisable), fileAsker (asker) {}

void DisablingFileAsker::askForFileToSave (Answer answer)
{
    fileAsker->askForFileToSave (disablePanelUntil (std::move (answer)));
}

void DisablingFileAsker::askForFileToLoad (Answer answer)
{
    fileAsker->askForFileToLoad (disablePanelUntil (std::move (answer)));
}

void DisablingFileAsker::askForFileToOpen (const juce::String& title, const juce::String& patterns, Answer answer)
{
    fileAsker->askForFileToOpen (title, patterns, disablePanelUntil (std::move (answer)));
}

void DisablingFileAsker::askForFolder (const juce::String& title, Answer answer)
{
    fileAsker->askForFolder (title, disablePanelUntil (std::move (answer)));
}

FileAsker::Answer DisablingFileAsker::disablePanelUntil (Answer answer)
{
    panel.setEnabled (false);

    // Captures the panel rather than this object, so the panel has to be alive when the answer
    // comes.
    return [&toEnable = panel, answer = std::move (answer)] (const juce::File& file) {
        // An answer may ask a further question, which disables the panel again; enabling it
        // afterwards would undo that. Cancelling also passes through here, so the panel comes back
        // then too.
        toEnable.setEnabled (true);
        answer (file);
    };
}

} // namespace padloom
