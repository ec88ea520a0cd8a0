#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace padloom
{

/*
    Where the main panel asks the user which file to save a preset to, or which preset or tuning
    file to load. The answer
    arrives later, on the message thread; an empty juce::File means the user cancelled. One
    question is open at a time. Destroying the asker closes an open dialog, whose answer then
    never comes.
*/
class FileAsker
{
public:
    using Answer = std::function<void (const juce::File&)>;

    virtual ~FileAsker() = default;

    virtual void askForFileToSave (Answer answer) = 0;
    virtual void askForFileToLoad (Answer answer) = 0;
    // A file to read that matches patterns ("*.scl", say).
    virtual void askForFileToOpen (const juce::String& title, const juce::String& patterns, Answer answer) = 0;
    virtual void askForFolder (const juce::String& title, Answer answer) = 0;
};

/*
    The native dialog (zenity or kdialog, else JUCE's own), started with launchAsync. The modal
    browseFor... calls run a nested message loop that still hands the window every click, and when
    the application quits they wait for the dialog to be dismissed; launched asynchronously, the
    dialog belongs to this object and goes when it goes (the dialog process is killed).
*/
class NativeFileAsker final : public FileAsker
{
public:
    void askForFileToSave (Answer answer) override;
    void askForFileToLoad (Answer answer) override;
    void askForFileToOpen (const juce::String& title, const juce::String& patterns, Answer answer) override;
    void askForFolder (const juce::String& title, Answer answer) override;

private:
    void launch (const juce::String& title, int flags, const juce::String& patterns, Answer answer);

    std::unique_ptr<juce::FileChooser> chooser;
};

/*
    The main panel's questions: each goes to the panel's asker as it is at the question (a test may
    replace it), and the panel takes no input until the answer comes, so a second dialog cannot
    open from inside the first and nothing edited meanwhile is overwritten by what the answer
    loads. The panel is enabled again before the answer is handed on.
*/
class DisablingFileAsker final : public FileAsker
{
public:
    DisablingFileAsker (juce::Component& panelToDisable, std::unique_ptr<FileAsker>& asker);

    void askForFileToSave (Answer answer) override;
    void askForFileToLoad (Answer answer) override;
    void askForFileToOpen (const juce::String& title, const juce::String& patterns, Answer answer) override;
    void askForFolder (const juce::String& title, Answer answer) override;

private:
    Answer disablePanelUntil (Answer answer);

    juce::Component& panel;
    std::unique_ptr<FileAsker>& fileAsker;
};

} // namespace padloom
