#include <functional>
#include <map>
#include <vector>

#include "PanelTestSupport.h"

namespace padloom
{

// The file box: it asks the dialog for a file, saves to or loads from what the dialog answers,
// takes no other input while the dialog is open, and always reads "file" again afterwards.
namespace
{
    constexpr int saveItem = 2;
    constexpr int loadItem = 3;

    // What the user sees of every control (the shown editor's too) and where expression goes.
    using Snapshot = std::map<juce::String, juce::String>;

    void record (Snapshot& shot, juce::Component& component, const juce::String& path)
    {
        const auto enabled = juce::String (component.isEnabled() ? " enabled" : " disabled");

        if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
            shot[path] = juce::String (box->getSelectedId()) + " " + box->getText() + enabled;
        else if (auto* button = dynamic_cast<juce::Button*> (&component))
            shot[path] = button->getButtonText() + (button->getToggleState() ? " on" : " off") + enabled;
        else if (auto* label = dynamic_cast<juce::Label*> (&component))
            shot[path] = label->getText();

        for (int i = 0; i < component.getNumChildComponents(); ++i)
            record (shot, *component.getChildComponent (i), path + "/" + juce::String (i) + ":" + component.getChildComponent (i)->getName());
    }

    class PanelFileBoxTest : public PanelFixture
    {
    protected:
        PanelFileBoxTest()
        {
            folder.createDirectory();
            freshPanel();
        }

        ~PanelFileBoxTest() override { folder.deleteRecursively(); }

        void freshPanel()
        {
            build (Bus::empty);
            auto fake = std::make_unique<FakeFileAsker>();
            asker = fake.get();
            panel->fileAsker = std::move (fake);
        }

        Snapshot snapshot()
        {
            Snapshot shot;
            record (shot, *panel, "panel");

            for (auto* layout : { (LayoutEditor*) &panel->editorArea.isoLayoutEditor, (LayoutEditor*) &panel->editorArea.freeLayoutEditor })
                record (shot, *layout, layout == &panel->editorArea.isoLayoutEditor ? "iso" : "arb");

            shot["routing"] = instrument->midiIO.useExpOut ? "exp out" : "main out";
            return shot;
        }

        // The snapshot without the status line, which tells what became of a save or a load.
        Snapshot controls()
        {
            auto shot = snapshot();
            shot.erase (statusPath());
            return shot;
        }

        juce::String statusPath() const { return "panel/" + juce::String (panel->getIndexOfChildComponent (&panel->statusLabel)) + ":"; }

        // Asks through the box, as the user picks the item, and answers with the file.
        void useFileBox (int item, const juce::File& answer)
        {
            choose (panel->topBar.fileBox, item);
            asker->answer (answer);
        }

        // A folder of its own: ctest runs tests in parallel processes.
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("padloom-file-box-" + juce::Uuid().toString());
        FakeFileAsker* asker = nullptr;
    };

    //==============================================================================================
    struct FileCase
    {
        const char* what;
        int item;
        std::function<juce::File (const juce::File& folder)> answer;
        FakeFileAsker::Question asked;
        bool changesNothing; // but the status line
        std::function<void (Settings& model, MainPanel& panel, const juce::File& folder)> check;
    };

    juce::File presetWithChannel9 (const juce::File& folder)
    {
        Settings source;
        source.channel = 9;
        const auto file = folder.getChildFile ("nine.manta");
        EXPECT_TRUE (source.writePresetFile (file));
        return file;
    }

    const juce::String connectionMessage = "Could not find an attached Manta.";

    TEST_F (PanelFileBoxTest, SaveLoadAndCancelWithAGoodAndABadFile)
    {
        using Question = FakeFileAsker::Question;

        const std::vector<FileCase> cases {
            { "save to a good file", saveItem, [] (auto& f) { return f.getChildFile ("saved.manta"); }, Question::save, true,
              [] (Settings& m, MainPanel& p, const juce::File& f) {
                  const auto written = juce::parseXML (f.getChildFile ("saved.manta"));
                  ASSERT_NE (written, nullptr);
                  EXPECT_TRUE (juce::ValueTree::fromXml (*written).isEquivalentTo (m.buildDataTree()));
                  EXPECT_EQ (m.channel.load(), 4);
                  EXPECT_EQ (p.statusLabel.getText(), connectionMessage);
              } },
            { "save to a file that cannot be written", saveItem, [] (auto& f) { return f.getChildFile ("plain.txt").getChildFile ("x.manta"); }, Question::save,
              true,
              [] (Settings&, MainPanel& p, const juce::File& f) {
                  EXPECT_FALSE (f.getChildFile ("plain.txt").getChildFile ("x.manta").exists());
                  EXPECT_EQ (p.statusLabel.getText(),
                             "Could not save the preset to " + f.getChildFile ("plain.txt").getChildFile ("x.manta").getFullPathName());
              } },
            { "cancel the save", saveItem, [] (auto&) { return juce::File(); }, Question::save, true,
              [] (Settings&, MainPanel& p, const juce::File& f) {
                  EXPECT_EQ (f.getNumberOfChildFiles (juce::File::findFiles), 2); // the two prepared ones
                  EXPECT_EQ (p.statusLabel.getText(), connectionMessage);
              } },
            { "load a good file", loadItem, [] (auto& f) { return presetWithChannel9 (f); }, Question::load, false,
              [] (Settings& m, MainPanel& p, const juce::File&) {
                  EXPECT_EQ (m.channel.load(), 9);
                  EXPECT_EQ (p.topBar.channelBox.getSelectedId(), 9);
                  EXPECT_EQ (p.statusLabel.getText(), "double click to add or remove points");
              } },
            { "load a file that is no preset", loadItem, [] (auto& f) { return f.getChildFile ("notes.manta"); }, Question::load, true,
              [] (Settings& m, MainPanel& p, const juce::File&) {
                  EXPECT_EQ (m.channel.load(), 4);
                  EXPECT_EQ (p.topBar.channelBox.getSelectedId(), 4);
                  EXPECT_EQ (p.statusLabel.getText(), "notes.manta is not a Padloom preset; nothing was loaded");
              } },
            { "cancel the load", loadItem, [] (auto&) { return juce::File(); }, Question::load, true,
              [] (Settings& m, MainPanel& p, const juce::File&) {
                  EXPECT_EQ (m.channel.load(), 4);
                  EXPECT_EQ (p.statusLabel.getText(), connectionMessage);
              } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            folder.deleteRecursively();
            folder.createDirectory();
            folder.getChildFile ("plain.txt").replaceWithText ("x");
            folder.getChildFile ("notes.manta").replaceWithText ("<notes/>");
            freshPanel();

            choose (panel->topBar.channelBox, 4);
            click (panel->topBar.connectButton); // no controller: a message the help text would replace
            ASSERT_EQ (panel->statusLabel.getText(), connectionMessage);
            const auto answer = c.answer (folder);
            const auto before = controls();
            const auto treeBefore = model().buildDataTree();

            choose (panel->topBar.fileBox, c.item);

            EXPECT_EQ (asker->question, c.asked);
            EXPECT_EQ (asker->questionsAsked, 1);

            asker->answer (answer);

            EXPECT_TRUE (panel->isEnabled());
            EXPECT_EQ (panel->topBar.fileBox.getSelectedId(), 1);
            EXPECT_EQ (panel->topBar.fileBox.getText(), "file");
            c.check (model(), *panel, folder);

            if (c.changesNothing)
            {
                EXPECT_EQ (controls(), before);
                EXPECT_TRUE (model().buildDataTree().isEquivalentTo (treeBefore));
            }
        }
    }

    // Nothing else can start while the dialog is open: no second dialog from inside the first, and
    // no edit that the pending load would overwrite.
    TEST_F (PanelFileBoxTest, WhileTheDialogIsOpenThePanelTakesNoInput)
    {
        for (int item : { saveItem, loadItem })
        {
            SCOPED_TRACE (item);
            choose (panel->topBar.fileBox, item);

            EXPECT_FALSE (panel->isEnabled());

            for (auto* control : std::initializer_list<juce::Component*> { &panel->topBar.fileBox, &panel->topBar.channelBox,
                                                                           &panel->editorArea.dragMapperButton, &panel->topBar.connectButton,
                                                                           &panel->layoutSettings.semitoneUpButton, &panel->editorArea.lineCurveEditor })
                EXPECT_FALSE (control->isEnabled()) << control->getName();

            click (panel->editorArea.dragMapperButton);
            click (panel->layoutSettings.semitoneUpButton);

            EXPECT_EQ (model().editMode, Settings::EditMode::lineGraphEditor);
            EXPECT_EQ (model().isoLayout.isoNote[0], 30);
            EXPECT_EQ (asker->questionsAsked, item == saveItem ? 1 : 2);

            asker->answer ({});

            EXPECT_TRUE (panel->isEnabled());
            EXPECT_TRUE (panel->editorArea.dragMapperButton.isEnabled());
        }
    }

    // Save from a new panel, load that file into a new panel: everything shows as it did, and the
    // MIDI ports route expression as before, with the settings untouched and with all changed.
    TEST_F (PanelFileBoxTest, APresetSavedFromTheShownStateLoadsBackToTheSameState)
    {
        struct RoundTrip
        {
            const char* what;
            std::function<void()> setUp;
        };
        const std::vector<RoundTrip> trips {
            { "a fresh start", [] {} },
            { "every setting changed",
              [this] {
                  choose (panel->topBar.channelBox, 3);
                  choose (panel->topBar.pollIntervalBox, 4);
                  choose (panel->expressionSettings.thinBox, 2);
                  choose (panel->expressionSettings.slider0Box, 5);
                  choose (panel->expressionSettings.slider1Box, 1);
                  choose (panel->expressionSettings.expressionModeBox, 2);
                  choose (panel->expressionSettings.ccToUseBox, 6);
                  choose (panel->expressionSettings.hiresBox, 2);
                  choose (panel->expressionSettings.exprOutBox, 2);
                  choose (panel->expressionSettings.numMultiChannelsBox, 12);
                  click (panel->topBar.fastVelButton);
                  click (panel->editorArea.isoLayoutButton);
                  choose (panel->editorArea.isoLayoutEditor.upLeftBox, 10);
                  choose (panel->editorArea.isoLayoutEditor.settingModeBox, 2);
                  choose (panel->editorArea.freeLayoutEditor.ledModeBox, 3);
              } },
        };

        for (const auto& trip : trips)
        {
            SCOPED_TRACE (trip.what);
            freshPanel();
            trip.setUp();
            const auto file = folder.getChildFile ("round-trip.manta");
            const auto shown = controls();
            const auto tree = model().buildDataTree();

            useFileBox (saveItem, file);
            ASSERT_TRUE (file.existsAsFile());

            freshPanel();
            useFileBox (loadItem, file);

            EXPECT_EQ (controls(), shown);
            EXPECT_TRUE (model().buildDataTree().isEquivalentTo (tree));
            EXPECT_EQ (instrument->midiIO.useExpOut.load(), model().expressionOnExpPort);
        }
    }

    //==============================================================================================
    // A toolkit's window sets the window-manager protocols, and on a bare X server (no window
    // manager) those atoms do not exist: JUCE, which looks them up once as it opens the display,
    // would then set a property named by no atom, an X error that ends the process. Interning
    // them first, as a desktop's window manager has, lets JUCE's own file dialog open there. A
    // server forgets its atoms when its last client leaves (unless started with -noreset, as the
    // test command's is, but not a bare Xvfb), so the connection that made them stays open
    // until the tests are done.
    class WindowManagerAtoms : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            using OpenDisplay = void* (*) (const char*);
            using InternAtom = unsigned long (*) (void*, const char*, int);

            const auto open = (OpenDisplay) x11.getFunction ("XOpenDisplay");
            const auto intern = (InternAtom) x11.getFunction ("XInternAtom");
            close = (CloseDisplay) x11.getFunction ("XCloseDisplay");

            if (open == nullptr || intern == nullptr || close == nullptr)
                return;

            display = open (nullptr);

            if (display == nullptr)
                return;

            for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE",
                                      "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
                intern (display, name, 0);
        }

        void TearDown() override
        {
            if (display != nullptr)
                close (display);

            display = nullptr;
        }

    private:
        using CloseDisplay = int (*) (void*);

        juce::DynamicLibrary x11 { "libX11.so.6" };
        CloseDisplay close = nullptr;
        void* display = nullptr;
    };

    [[maybe_unused]] auto* const windowManagerAtoms = ::testing::AddGlobalTestEnvironment (new WindowManagerAtoms);

    // The real dialog. Where no native one is installed JUCE shows its own, a modal component.
    class NativeDialogTest : public PanelFixture
    {
    protected:
        NativeDialogTest() { build (Bus::empty); }

        void SetUp() override
        {
            if (const auto why = whyNoWindowCanOpen(); why.isNotEmpty())
                GTEST_SKIP() << why;
        }

        static int openDialogs() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }
    };

    TEST_F (NativeDialogTest, ClosingThePanelClosesAnOpenDialogWithoutWaitingForIt)
    {
        choose (panel->topBar.fileBox, loadItem);
        ASSERT_FALSE (panel->isEnabled());

        if (! juce::FileChooser::isPlatformDialogAvailable())
        {
            ASSERT_EQ (openDialogs(), 1);
        }

        close(); // returns at once: the window's close does not wait for the dialog

        EXPECT_TRUE (pumpUntil ([] { return openDialogs() == 0; }));
    }

    TEST_F (NativeDialogTest, ADismissedDialogAnswersAnEmptyFile)
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "a native dialog process cannot be dismissed from here";

        const std::pair<void (FileAsker::*) (FileAsker::Answer), const char*> questions[] = {
            { &FileAsker::askForFileToSave, "Please select manta file or enter filename" },
            { &FileAsker::askForFileToLoad, "Please select a .manta file to load" },
        };

        for (const auto& [ask, title] : questions)
        {
            NativeFileAsker native;
            bool answered = false;
            juce::File answer { "/not/answered" };

            (native.*ask) ([&] (const juce::File& file) {
                answered = true;
                answer = file;
            });
            ASSERT_EQ (openDialogs(), 1);
            auto* dialog = juce::ModalComponentManager::getInstance()->getModalComponent (0);
            EXPECT_EQ (dialog->getName(), title);

            dialog->exitModalState (0);

            EXPECT_TRUE (pumpUntil ([&] { return answered; }));
            EXPECT_EQ (answer, juce::File());
        }
    }
}

} // namespace padloom
