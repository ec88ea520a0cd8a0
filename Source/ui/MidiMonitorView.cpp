/*
 * Shows a running text list of MIDI messages in a window that is hidden on closing and can be
 * opened again. Opening, closing and the pause button all lead to watchAsShown, which turns the
 * monitor's watching and a 100 ms timer on or off together. takeMessages drains the monitor into a
 * bounded list of lines, and showLines rewrites the whole text from it.
 */
#include "ui/MidiMonitorView.h"

#include "ui/Fonts.h"

namespace padloom
{

MidiMonitorView::MidiMonitorView (MidiMonitor& monitorToShow) : monitor (monitorToShow)
{
    text.setMultiLine (true);
    text.setReadOnly (true);
    text.setScrollbarsShown (true);
    text.setFont (plainFont (13.0f, juce::Font::getDefaultMonospacedFontName()));
    pauseButton.setTooltip ("Stop showing new messages; they are dropped meanwhile");
    clearButton.setTooltip ("Forget the messages shown");

    pauseButton.addListener (this);
    clearButton.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &text, &pauseButton, &clearButton, &droppedLabel })
        addAndMakeVisible (child);
}

void MidiMonitorView::setOpen (bool shouldBeOpen)
{
    open = shouldBeOpen;
    watchAsShown();
}

void MidiMonitorView::watchAsShown()
{
    // Closing leaves the pause button as it is, so a view closed while paused reopens paused.
    const bool watch = open && ! pauseButton.getToggleState();
    monitor.setWatching (watch);

    if (watch)
        startTimer (100);
    else
        stopTimer();
}

MidiMonitorView::~MidiMonitorView()
{
    // The monitor is only referenced here and outlives the view, so it must be told to stop
    // watching.
    monitor.setWatching (false);
}

void MidiMonitorView::resized()
{
    auto area = getLocalBounds().reduced (4);
    auto bar = area.removeFromTop (28);
    pauseButton.setBounds (bar.removeFromLeft (90));
    clearButton.setBounds (bar.removeFromLeft (90).reduced (2));
    droppedLabel.setBounds (bar);
    text.setBounds (area.withTrimmedTop (4));
}

// Paused, the monitor is not watched: what goes out meanwhile is neither kept nor counted.
void MidiMonitorView::buttonClicked (juce::Button* button)
{
    if (button == &pauseButton)
    {
        watchAsShown();
        return;
    }

    lines.clear();
    dropped = 0;
    showLines();
}

void MidiMonitorView::takeMessages()
{
    entries.clear();
    // Drops add up over successive takes until Clear sets the count back to zero.
    dropped += monitor.take (entries);

    if (entries.empty())
        return;

    for (const auto& entry : entries)
        lines.push_back (MidiMonitor::describe (entry));

    // The oldest lines go first.
    while ((int) lines.size() > maxLines)
        lines.pop_front();

    showLines();
}

void MidiMonitorView::showLines()
{
    juce::String all;

    for (const auto& line : lines)
        all << line << "\n";

    text.setText (all, false);
    // Keeps the newest line in view.
    text.moveCaretToEnd();
    droppedLabel.setText (dropped > 0 ? juce::String ((juce::int64) dropped) + " messages dropped (the view fell behind)" : juce::String(),
                          juce::dontSendNotification);
}

MidiMonitorWindow::MidiMonitorWindow (MidiMonitor& monitor)
    : juce::DocumentWindow ("Padloom MIDI Monitor", juce::Colours::lightgrey, juce::DocumentWindow::closeButton), view (monitor)
{
    setUsingNativeTitleBar (true);
    // The view is a member, so the window must not delete it.
    setContentNonOwned (&view, false);
    setResizable (true, false);
    centreWithSize (760, 420);
}

void MidiMonitorWindow::open()
{
    view.setOpen (true);
    setVisible (true);
    toFront (true);
}

void MidiMonitorWindow::closeButtonPressed()
{
    // Stops the watching and the timer; the lines stay for the next opening.
    view.setOpen (false);
    setVisible (false);
}

} // namespace padloom
