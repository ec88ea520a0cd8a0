#pragma once

#include <deque>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ports/MidiMonitor.h"

namespace padloom
{

/*
    The MIDI monitor on screen: the messages going out on both ports and coming in, newest last,
    with pause and clear; it keeps the last maxLines. The monitor watches while the view is open
    and not paused, and the view takes its messages from the message loop, so the engine never
    waits for it.
*/
class MidiMonitorView : public juce::Component, private juce::Timer, private juce::Button::Listener
{
public:
    static constexpr int maxLines = 4000;

    explicit MidiMonitorView (MidiMonitor& monitorToShow);
    ~MidiMonitorView() override;

    // Watching while open and not paused.
    void setOpen (bool open);

    void resized() override;
    // Takes what the monitor holds now; the timer calls it.
    void takeMessages();

    const std::deque<juce::String>& shownLines() const noexcept { return lines; }

    juce::TextEditor text;
    juce::ToggleButton pauseButton { "Pause" };
    juce::TextButton clearButton { "Clear" };
    juce::Label droppedLabel;

private:
    void timerCallback() override { takeMessages(); }
    void buttonClicked (juce::Button* button) override;
    void showLines();
    void watchAsShown();

    MidiMonitor& monitor;
    std::vector<MidiMonitor::Entry> entries;
    std::deque<juce::String> lines;
    juce::uint64 dropped = 0;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (MidiMonitorView)
};

// The monitor in a window of its own, which the main panel keeps and opens; closing hides it and
// stops the watching.
class MidiMonitorWindow : public juce::DocumentWindow
{
public:
    explicit MidiMonitorWindow (MidiMonitor& monitor);
    ~MidiMonitorWindow() override { clearContentComponent(); }

    void open();
    void closeButtonPressed() override;

    MidiMonitorView view;

    JUCE_DECLARE_NON_COPYABLE (MidiMonitorWindow)
};

} // namespace padloom
