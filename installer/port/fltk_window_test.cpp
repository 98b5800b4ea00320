// The wizard in a real FLTK window on a virtual X display: sizes and captions
// read back from the toolkit, the first pages walked through the window's
// widgets, keys sent through the X server, a PNG screenshot of each page, and
// the window's refusal to be closed from outside.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "installer/port/fltk_backend.h"
#include "installer/port/fltk_event_loop.h"
#include "installer/wizard/test_doubles/wizard_doubles.h"
#include "installer/wizard/wizard.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"

// The toolkit's headers last: they bring in X, whose macros (None, Bool,
// Status) would rename names above.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace installer::port {
namespace {

using wizard::FixedMachine;
using wizard::MainForm;
using wizard::ScriptedSteps;

// One virtual X server serves the whole suite. Each test gets a fresh wizard over the FLTK
// backend, with fixed machine answers and scripted steps, shown and settled before the test body
// runs.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // When the server fails to start, the suite still loads; SetUp then fails each test with
        // the server's failure text.
        server = new Xvfb();
        if (server->running()) {
            // DISPLAY must name the virtual server before fl_open_display, which connects to the
            // display DISPLAY names.
            setenv("DISPLAY", server->display().c_str(), 1);
            fl_open_display();
        }
        // Screenshots are written to the artifacts directory, which is created once here.
        std::filesystem::create_directories(TEST_ARTIFACTS_DIR);
    }
    // The display stays open to the end: FLTK 1.3 still flushes a closed one.
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->running()) << server->failure();
        // Each test builds a new wizard over the fixture's own backend, machine and steps objects.
        wizard_ = std::make_unique<wizard::Wizard>(backend, machine, steps,
                                                   std::string(SETUP_DOUBLE_COMPLETE_DIR) + "/installer");
        wizard_->show();
        settle();
    }
    void TearDown() override {
        // The wizard goes before the backend it uses. settle then lets the X server drop its
        // windows before the next test.
        wizard_.reset();
        settle();
    }

    MainForm& m() { return wizard_->form(); }
    // window_of and widget_of map the wizard's form components to the toolkit objects the backend
    // made for them.
    Fl_Window& window() { return *backend.window_of(m().form); }
    Fl_Widget& widget(const forms::Component& c) { return *backend.widget_of(c); }

    // Lets the toolkit and the X server catch up.
    static void settle() {
        // Each round draws, then waits until the X server has handled every request, then handles
        // the events that came back. Those events may cause more drawing, hence several rounds.
        for (int i = 0; i < 4; ++i) {
            Fl::flush();
            XSync(fl_display, False);
            Fl::check();
        }
    }
    void press(const forms::Button& button) {
        // do_callback runs the button's callback as a click would, without going through X.
        widget(button).do_callback();
        settle();
    }
    // A key as the X server delivers it to the window.
    void send_key(KeySym symbol) {
        XKeyEvent key{};
        key.display = fl_display;
        // The event is aimed at the window's own X id, where the server would deliver a key for
        // the focused window.
        key.window = fl_xid(&window());
        key.root = RootWindow(fl_display, DefaultScreen(fl_display));
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(fl_display, symbol);
        // When the keycode's first, unshifted symbol is not the wanted one, Shift is set so the
        // keycode yields it; '@' is one example.
        if (XkbKeycodeToKeysym(fl_display, static_cast<KeyCode>(key.keycode), 0, 0) != symbol) key.state = ShiftMask;
        key.type = KeyPress;
        // A press followed by a release, so the toolkit sees a whole keystroke.
        XSendEvent(fl_display, key.window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
        key.type = KeyRelease;
        XSendEvent(fl_display, key.window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
        settle();
    }
    void type(const forms::Edit& edit, const std::string& text) {
        Fl::focus(&widget(edit));
        for (char c : text) {
            // Space, '@', '.' and '-' are named explicitly. Every other character is sent as the
            // keysym of its code, which for printable ASCII is the same value.
            send_key(c == ' ' ? XK_space : c == '@' ? XK_at : c == '.' ? XK_period
                     : c == '-' ? XK_minus : static_cast<KeySym>(c));
        }
    }
    // A PNG of the window as the X server shows it; answers its "width height".
    std::string screenshot(const std::string& name) {
        settle();
        const std::string file = std::string(TEST_ARTIFACTS_DIR) + "/" + name + ".png";
        auto env = inherited_environment();
        env["DISPLAY"] = server->display();
        // import grabs the window by its X id, and identify then reads the PNG's width and height
        // back.
        const auto shot = run_process({{"/usr/bin/import", "-window", std::to_string(fl_xid(&window())), file}, env, "", ""});
        EXPECT_EQ(shot.status, 0) << shot.err;
        const auto size = run_process({{"/usr/bin/identify", "-format", "%w %h", file}, env, "", ""});
        return size.out;
    }
    std::string label(const forms::Component& c) {
        const char* l = widget(c).label();
        // A widget without a label reads as an empty string instead of a null pointer.
        return l == nullptr ? "" : l;
    }
    int page_shown() {
        int shown = -1;
        // Six pages. Exactly one should be visible; the answer is -1 when none is.
        for (int i = 0; i < 6; ++i) {
            if (widget(*m().pages[static_cast<std::size_t>(i)]).visible()) {
                EXPECT_EQ(shown, -1) << "two pages shown";
                shown = i;
            }
        }
        return shown;
    }

    static Xvfb* server;
    FltkBackend backend;
    FixedMachine machine;
    ScriptedSteps steps;
    std::unique_ptr<wizard::Wizard> wizard_;
};

Xvfb* WindowTest::server = nullptr;

TEST_F(WindowTest, WalksTheFirstPagesWithFixedSizesAndCaptions) {
    ASSERT_TRUE(window().shown());
    EXPECT_EQ(window().w(), 401);
    EXPECT_EQ(window().h(), 308);
    EXPECT_STREQ(window().label(), "Velcora Tradewell 3.41 setup");
    // The window is centred: each corner coordinate is half the screen's leftover width or height.
    EXPECT_EQ(window().x(), (Fl::w() - 401) / 2);
    EXPECT_EQ(window().y(), (Fl::h() - 308) / 2);
    EXPECT_EQ(label(m().b_back), "<< Back");
    EXPECT_EQ(label(m().b_cancel), "Cancel");
    // Back is inactive on the first page.
    EXPECT_FALSE(widget(m().b_back).active());
    EXPECT_EQ(page_shown(), 0);
    EXPECT_EQ(screenshot("page-0-welcome"), "401 308");

    press(m().b_next);
    EXPECT_EQ(page_shown(), 1);
    EXPECT_TRUE(widget(m().b_back).active());
    EXPECT_EQ(label(m().b_next), "Next >>");
    // Page 1's defaults, as the toolkit widgets show them.
    EXPECT_STREQ(static_cast<Fl_Input&>(widget(m().ed_port)).value(), "80");
    EXPECT_STREQ(static_cast<Fl_Input_Choice&>(widget(m().cb_cname)).value(), "www.example.com");

    // Keys typed in the window pass the filter of each edit.
    type(m().ed_port, "8a0 8");
    // Typing "8a0 8" after "80" keeps only the digits, which gives 80808.
    EXPECT_EQ(m().ed_port.text(), "80808");
    type(m().ed_email, "ad-min@exa mple.com");
    // The space is dropped; '-', '@' and '.' pass through.
    EXPECT_EQ(m().ed_email.text(), "admin@example.com");
    EXPECT_STREQ(static_cast<Fl_Input&>(widget(m().ed_email)).value(), "admin@example.com");
    Fl::focus(&widget(m().ed_port));
    // Backspace removes the last digit, so 80808 becomes 8080.
    send_key(XK_BackSpace);
    EXPECT_EQ(m().ed_port.text(), "8080");
    EXPECT_EQ(screenshot("page-1-parameters"), "401 308");

    const char* names[] = {"page-2-server", "page-3-directory", "page-4-cgi-bin", "page-5-finish"};
    // Pages 2 to 5 are walked with a screenshot each; on the last page Next reads "Finish".
    for (int page = 2; page <= 5; ++page) {
        press(m().b_next);
        EXPECT_EQ(page_shown(), page);
        EXPECT_EQ(screenshot(names[page - 2]), "401 308");
    }
    EXPECT_EQ(label(m().b_next), "Finish");
    // Going back from the finish page restores Next's label.
    press(m().b_back);
    EXPECT_EQ(page_shown(), 4);
    EXPECT_EQ(label(m().b_next), "Next >>");

    // Rows are text, not menu paths: "/" opens no submenu, "@" and "&" stay.
    press(m().b_back);
    ASSERT_EQ(page_shown(), 3);
    m().cb_twins_path.set_items({"/srv/www", "/srv/a@b/x_y&z"});
    m().cb_twins_path.set_index(1);
    // sync pushes the model's items and index to the widget before the test reads it back.
    backend.sync();
    auto& rows = static_cast<Fl_Choice&>(widget(m().cb_twins_path));
    // An FLTK menu's size counts its terminating entry.
    ASSERT_EQ(rows.size(), 3);   // two rows and the menu's end
    EXPECT_FALSE(rows.menu()[0].submenu());
    EXPECT_FALSE(rows.menu()[1].submenu());
    EXPECT_EQ(rows.value(), 1);
    EXPECT_EQ(screenshot("page-3-rows-as-text"), "401 308");
}

TEST_F(WindowTest, CloseAndEscapeAreRefusedCancelYesEnds) {
    // The window manager's close.
    XClientMessageEvent close{};
    // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW is what a window manager sends for its
    // close button.
    close.type = ClientMessage;
    close.window = fl_xid(&window());
    close.message_type = XInternAtom(fl_display, "WM_PROTOCOLS", False);
    close.format = 32;
    close.data.l[0] = static_cast<long>(XInternAtom(fl_display, "WM_DELETE_WINDOW", False));
    close.data.l[1] = CurrentTime;
    XSendEvent(fl_display, close.window, False, NoEventMask, reinterpret_cast<XEvent*>(&close));
    settle();
    EXPECT_TRUE(window().shown());
    EXPECT_FALSE(backend.quitting());

    Fl::focus(&window());
    // Escape, which closes an FLTK window by default, is refused as well.
    send_key(XK_Escape);
    EXPECT_TRUE(window().shown());
    EXPECT_FALSE(backend.quitting());

    // Cancel asks; the box is answered "No", then "Yes".
    struct Answering {
        WindowTest* test;
        const char* button;
        std::string shot;
    } answering{this, "No", ""};
    // The question box is modal and press blocks while it is open. So the answer comes from a
    // timeout that runs inside the box's loop, shoots the box, and presses the child whose label
    // matches.
    auto answer = [](void* data) {
        auto* a = static_cast<Answering*>(data);
        Fl_Window* box = Fl::modal();
        // If no modal window is up yet, there is nothing to answer.
        if (box == nullptr) return;
        auto env = inherited_environment();
        env["DISPLAY"] = server->display();
        const std::string file = std::string(TEST_ARTIFACTS_DIR) + "/cancel-question.png";
        XSync(fl_display, False);
        // Only import's error text is kept; the test expects it to be empty.
        a->shot = run_process({{"/usr/bin/import", "-window", std::to_string(fl_xid(box)), file}, env, "", ""}).err;
        for (int i = 0; i < box->children(); ++i) {
            Fl_Widget* child = box->child(i);
            if (child->label() != nullptr && std::string(child->label()) == a->button) child->do_callback();
        }
    };
    Fl::add_timeout(0.3, answer, &answering);
    press(m().b_cancel);
    EXPECT_FALSE(backend.quitting());
    EXPECT_TRUE(window().shown());
    // Answering "No" leaves the wizard running, and the screenshot produced no error text.
    EXPECT_EQ(answering.shot, "");

    answering.button = "Yes";
    Fl::add_timeout(0.3, answer, &answering);
    press(m().b_cancel);
    EXPECT_TRUE(backend.quitting());
    EXPECT_FALSE(window().shown());
    // After a confirmed cancel, the backend's run answers 1.
    EXPECT_EQ(backend.run(), 1);
}

// The FLTK loop must keep the poll loop's contract: a pipe watch, a cancelled timer that never
// runs, and no callback after unwatch.
TEST_F(WindowTest, EventLoopDeliversPipeAndTimers) {
    FltkEventLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int reads = 0;
    loop.watch(fds[0], Readiness::readable, [&] {
        char c;
        if (read(fds[0], &c, 1) == 1) ++reads;
    });
    bool cancelled_ran = false;
    const auto cancelled = loop.add_timer(0.05, [&] { cancelled_ran = true; });
    loop.cancel_timer(cancelled);
    bool timer_ran = false;
    // The timer writes the byte, so the pipe watch can only fire after the timer has run.
    loop.add_timer(0.01, [&] {
        timer_ran = true;
        ASSERT_EQ(write(fds[1], "x", 1), 1);
    });
    loop.run_until([&] { return reads == 1; });
    EXPECT_TRUE(timer_ran);
    loop.unwatch(fds[0], Readiness::readable);
    // This byte must not be delivered. The later timer ends the run so that this can be checked.
    ASSERT_EQ(write(fds[1], "y", 1), 1);
    bool later = false;
    loop.add_timer(0.1, [&] { later = true; });
    loop.run_until([&] { return later; });
    EXPECT_EQ(reads, 1) << "no callback after unwatch";
    EXPECT_FALSE(cancelled_ran);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace installer::port
