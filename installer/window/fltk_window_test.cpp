// The wizard in a real FLTK window on a virtual X display with a window
// manager, used as a person uses it: the pointer and the keyboard go through
// the X server (xdotool), and what they did is read back from the screen: the
// page shown, the widgets' states, the keyboard focus, the pixels where a
// layout fault would show. Message boxes, dialogs and drop-down lists run
// their own loops; what the test does in them is queued before the click that
// opens them. One display serves the whole binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "installer/engine/messages.h"
#include "installer/test_doubles/fixed_machine.h"
#include "installer/test_doubles/scripted_pages.h"
#include "installer/window/fltk_backend.h"
#include "installer/window/fltk_event_loop.h"
#include "installer/window/fltk_widgets.h"
#include "installer/wizard/wizard.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/xdotool.h"
#include "tests/support/xvfb.h"

// The toolkit's headers last: they bring in X, whose macros (None, Bool,
// Status) would rename names above.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace installer::window {
namespace {

using forms::Kind;
using test_doubles::FixedMachine;
using test_doubles::ScriptedPages;
using wizard::MainForm;

namespace fs = std::filesystem;

// The steps that read the server's roots fill the lists of pages 3 and 4 as
// the real ones do: two aliases with their directories, two cgi-bins.
struct RootsFound : ScriptedPages {
  std::string root;  // holds the directories the rows name
  // The server check fails as the real one does: the buttons disabled
  // while it waits for the network, then a message, page 1 again.
  bool no_server = false;

  void find_server(wizard::Wizard& w) override {
    if (!no_server) return ScriptedPages::find_server(w);
    calls.push_back("find_server");
    w.disable_buttons();
    bool answered = false;
    w.event_loop().add_timer(0.2, [&] { answered = true; });
    w.event_loop().run_until([&] { return answered; });
    w.error("Can't connect to the web server on port 80.");
    w.enable_buttons(true);
    w.state().step = wizard::kParametersPage;
  }

  void read_aliases(wizard::Wizard& w) override {
    ScriptedPages::read_aliases(w);
    MainForm& m = w.form();
    m.alias_url_combo.set_items({"/tradewell", "/shop"});
    m.alias_dir_combo.set_items({root + "/alpha", root + "/beta"});
    m.alias_url_combo.set_index(0);
    m.alias_dir_combo.set_index(0);
    m.install_dir_edit.set_text(root + "/alpha");
    w.state().alias_usable = {true, true};
    m.cgi_dir_combo.set_items({root + "/gamma", root + "/beta"});
    m.cgi_url_combo.set_items({"/cgi-bin/", "/scripts/"});
    m.cgi_dir_combo.set_index(0);
    m.cgi_url_combo.set_index(0);
    m.web_user_edit.set_text("www-data");
    w.state().cgi_bins_read = true;
  }
};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
  // Text is drawn black; frames and fields are greys and white.
  bool ink() const { return r < 80 && g < 80 && b < 80; }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

class WindowTest : public ::testing::Test {
 public:  // the cases' tables act through the fixture too
  static void SetUpTestSuite() {
    server = new Xvfb(Xvfb::WindowManager::openbox);
    if (server->running()) {
      setenv("DISPLAY", server->display().c_str(), 1);
      fl_open_display();
      person = new Xdotool(server->display());
    }
    fs::create_directories(TEST_ARTIFACTS_DIR);
  }
  // The display stays open to the end: FLTK 1.3 still flushes a closed one.
  static void TearDownTestSuite() {
    delete person;
    delete server;
    person = nullptr;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(server->running()) << server->failure();
    steps.root = fs::canonical(tree.path()).string();
    for (const char* d : {"alpha", "beta", "gamma", "gamma/inner"}) fs::create_directories(steps.root + "/" + d);
    Fl::add_timeout(kTick, tick, this);
  }
  void TearDown() override {
    Fl::remove_timeout(tick, this);
    EXPECT_TRUE(acts.empty()) << acts.size() << " window(s) the test waited for did not open";
    if (person != nullptr) {
      EXPECT_EQ(person->failure(), "");
    }
    wizard_.reset();
    settle();
  }

  // Shows the wizard and waits until the window manager has given it the keyboard.
  void start() {
    wizard_ = std::make_unique<wizard::Wizard>(backend, machine, steps,
                                               std::string(SETUP_DOUBLE_COMPLETE_DIR) + "/installer");
    wizard_->show();
    ASSERT_TRUE(wait_until([&] { return viewable(window()) && has_keyboard(window()); }))
        << "the window was not shown and focused";
  }

  MainForm& m() { return wizard_->form(); }
  Fl_Window& window() { return *backend.window_of(m().form); }
  Fl_Widget& widget(const forms::Component& c) { return *backend.widget_of(c); }

  // Pumps the toolkit until `done` holds; false after ten seconds.
  static bool wait_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      XSync(fl_display, False);
      Fl::wait(0.02);
    }
    return true;
  }
  // Lets the toolkit, the X server and the window manager catch up.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      Fl::flush();
      XSync(fl_display, False);
      Fl::check();
    }
  }
  static bool viewable(Fl_Window& w) {
    if (!w.shown()) return false;
    XWindowAttributes a{};
    return XGetWindowAttributes(fl_display, fl_xid(&w), &a) != 0 && a.map_state == IsViewable;
  }
  static bool has_keyboard(Fl_Window& w) {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(fl_display, &focus, &revert);
    return w.shown() && focus == fl_xid(&w);
  }

  struct Point {
    int x, y;
  };
  // A point of a widget, `dx` and `dy` from its corner, on the screen.
  static Point on_screen(Fl_Widget& w, int dx, int dy) {
    Fl_Window* top = w.as_window() != nullptr ? w.as_window() : w.window();
    ::Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(fl_display, fl_xid(top), RootWindow(fl_display, fl_screen), 0, 0, &x, &y, &child);
    if (&w != top) {
      x += w.x();
      y += w.y();
    }
    return {x + dx, y + dy};
  }
  static Point middle(Fl_Widget& w) { return on_screen(w, w.w() / 2, w.h() / 2); }

  void click(Fl_Widget& w) {
    const Point p = middle(w);
    person->click(p.x, p.y);
    settle();
  }
  void click(const forms::Component& c) { click(widget(c)); }
  // The button held down while the program goes on waiting, then let go.
  void click_slowly(const forms::Component& c) {
    const Point p = middle(widget(c));
    person->press(p.x, p.y);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until) Fl::wait(0.02);
    person->release();
    settle();
  }
  void key(const std::string& name) {
    person->key(name);
    settle();
  }
  void type(const std::string& text) {
    person->type(text);
    settle();
  }

  // What the test does in the next window that takes the input for itself
  // once it is on the screen: a modal one (a message box, a dialog) or a
  // drop-down list. It runs inside that window's own loop, before the click
  // that opened it returns.
  using Act = std::function<void(Fl_Window&)>;
  void in_next_window(Act act) { acts.push_back({false, std::move(act)}); }
  void in_next_list(Act act) { acts.push_back({true, std::move(act)}); }

  // A window's loop may wait without end for its next event; the tick wakes it.
  static constexpr double kTick = 0.05;
  static void tick(void* data) {
    Fl::repeat_timeout(kTick, tick, data);
    act_in_windows(static_cast<WindowTest*>(data));
  }
  static void act_in_windows(WindowTest* test) {
    Fl_Window* w = Fl::grab() != nullptr ? Fl::grab() : Fl::modal();
    if (w == nullptr) return;
    for (Fl_Window* busy : test->acting) {
      if (busy == w) return;
    }
    if (!viewable(*w)) return;
    const bool list = Fl::grab() != nullptr;
    auto next = std::find_if(test->acts.begin(), test->acts.end(), [&](const auto& a) { return a.first == list; });
    if (next == test->acts.end()) {
      // A window nobody waited for: after a while it fails the test and is sent away.
      if (test->unexpected != w) {
        test->unexpected = w;
        test->unexpected_since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - test->unexpected_since > std::chrono::seconds(3)) {
        ADD_FAILURE() << "unexpected window \"" << (w->label() ? w->label() : "") << "\": " << box_text(*w);
        test->unexpected = nullptr;
        person->key("Escape");
      }
      return;
    }
    auto act = std::move(next->second);
    test->acts.erase(next);
    test->acting.push_back(w);
    settle();
    act(*w);
    test->acting.pop_back();
  }

  // A message box's text and its button with the given caption.
  static std::string box_text(Fl_Window& box) {
    for (int i = 0; i < box.children(); ++i) {
      if (auto* text = dynamic_cast<PlainText*>(box.child(i))) return text->text();
    }
    return "";
  }
  static Fl_Widget& box_button(Fl_Window& box, const std::string& caption) {
    for (int i = 0; i < box.children(); ++i) {
      const char* l = box.child(i)->label();
      if (l != nullptr && caption == l) return *box.child(i);
    }
    ADD_FAILURE() << "no button " << caption;
    return box;
  }
  // Answers a message box with the button `caption`, keeping its text.
  void answer_box(const std::string& caption, std::string* text) {
    in_next_window([this, caption, text](Fl_Window& box) {
      if (text != nullptr) *text = box_text(box);
      click(box_button(box, caption));
    });
  }

  // Picks row `row` of the drop-down list that `opener` opens, by the
  // pointer; `menu` gets where the list was shown.
  void pick_row(Fl_Widget& opener, int row, int rows, Point* menu_at = nullptr, Point* menu_size = nullptr,
                const char* shot = nullptr) {
    Fl_Window* under = opener.window();
    in_next_list([=, this](Fl_Window& menu) {
      if (menu_at != nullptr) *menu_at = on_screen(menu, 0, 0);
      if (menu_size != nullptr) *menu_size = {menu.w(), menu.h()};
      if (shot != nullptr) {
        menu.redraw();  // drawn before it is looked at
        settle();
        screenshot(*under, shot);
      }
      const Point p = on_screen(menu, menu.w() / 2, menu.h() * (2 * row + 1) / (2 * rows));
      person->click(p.x, p.y);
      settle();
    });
    click(opener);
  }

  bool focused(const forms::Component& c) {
    Fl_Widget& w = widget(c);
    return Fl::focus() != nullptr && (Fl::focus() == &w || w.contains(Fl::focus())) && has_keyboard(*w.window());
  }

  int page_shown() {
    int shown = -1;
    for (int i = 0; i < 6; ++i) {
      if (widget(*m().pages[static_cast<std::size_t>(i)]).visible()) {
        EXPECT_EQ(shown, -1) << "two pages shown";
        shown = i;
      }
    }
    return shown;
  }
  // Next by the pointer, until `page` is in front; an address is typed
  // where it is asked for.
  void next_to(int page) {
    while (page_shown() < page) {
      const int from = page_shown();
      if (from == wizard::kParametersPage && m().email_edit.text().empty()) {
        click(m().email_edit);
        type("admin@example.com");
      }
      click(m().next_button);
      ASSERT_TRUE(wait_until([&] { return page_shown() != from; })) << "Next on page " << from;
    }
    ASSERT_EQ(page_shown(), page);
  }

  // The window's pixels as the X server shows them.
  struct Pixels {
    int w = 0, h = 0;
    std::vector<Rgb> rgb;
    Rgb at(int x, int y) const { return rgb[static_cast<std::size_t>(y * w + x)]; }
  };
  static Pixels pixels(Fl_Window& win) {
    Fl::flush();
    XSync(fl_display, False);
    Pixels p{win.w(), win.h(), {}};
    XImage* image = XGetImage(fl_display, fl_xid(&win), 0, 0, static_cast<unsigned>(win.w()),
                              static_cast<unsigned>(win.h()), AllPlanes, ZPixmap);
    if (image == nullptr) {
      ADD_FAILURE() << "no image of the window";
      p.rgb.assign(static_cast<std::size_t>(p.w * p.h), Rgb{});
      return p;
    }
    for (int y = 0; y < p.h; ++y) {
      for (int x = 0; x < p.w; ++x) {
        const unsigned long v = XGetPixel(image, x, y);
        p.rgb.push_back(
            {static_cast<int>((v >> 16) & 255), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)});
      }
    }
    XDestroyImage(image);
    return p;
  }
  // A PNG of the screen where the window and its frame are, lists that
  // drop over it included, for a person to look at.
  void screenshot(Fl_Window& win, const std::string& name) {
    settle();
    ::Window frame = fl_xid(&win);
    for (;;) {
      ::Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      XQueryTree(fl_display, frame, &root, &parent, &children, &count);
      if (children != nullptr) XFree(children);
      if (parent == root || parent == 0) break;
      frame = parent;
    }
    ::Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(fl_display, frame, &root, &x, &y, &w, &h, &border, &depth);
    XTranslateCoordinates(fl_display, frame, root, 0, 0, &x, &y, &child);
    auto env = inherited_environment();
    env["DISPLAY"] = server->display();
    const std::string file = std::string(TEST_ARTIFACTS_DIR) + "/" + name + ".png";
    const std::string area =
        std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
    const auto shot =
        run_process({{"/usr/bin/import", "-window", "root", "-crop", area, "+repage", file}, env, "", ""});
    EXPECT_EQ(shot.status, 0) << shot.err;
  }

  // Every text of the components shown on `form` lies whole inside its
  // box: measured in its font, and on the screen no ink right under a
  // label (where a cut or overflowing last line would be).
  void expect_texts_whole(const forms::Form& form, const std::string& where) {
    Fl_Window& win = *backend.window_of(form);
    const Pixels shown = pixels(win);
    for (forms::Component* c : form.all()) {
      if (!c->showing() || c->caption.empty()) continue;
      Fl_Widget& w = widget(*c);
      fl_font(w.labelfont(), w.labelsize());
      const std::string what = where + ", " + c->name() + " \"" + c->caption + "\"";
      if (c->kind() == Kind::label) {
        const bool wrap = static_cast<forms::Label&>(*c).word_wrap;
        int width = wrap ? w.w() - 6 : 0;
        int height = 0;
        fl_measure(c->caption.c_str(), width, height, 0);
        EXPECT_LE(height, w.h() - 2) << what << ": cut at the bottom";
        EXPECT_LE(width, w.w() - 6) << what << ": cut at the right";
        if (!wrap) {
          EXPECT_LE(height, fl_height() + 2) << what << ": wraps";
        }
        for (int y = w.y() + w.h(); y < std::min(w.y() + w.h() + 3, shown.h); ++y) {
          for (int x = w.x() + 3; x < w.x() + w.w() - 3; ++x) {
            if (shown.at(x, y).ink()) {
              ADD_FAILURE() << what << ": ink under the label at " << x << "," << y;
              return;
            }
          }
        }
      } else if (c->kind() == Kind::button || c->kind() == Kind::radio_button) {
        const int room = w.w() - (c->kind() == Kind::radio_button ? 24 : 6);
        EXPECT_LE(static_cast<int>(fl_width(c->caption.c_str())), room) << what << ": caption cut";
      }
    }
  }

  static Xvfb* server;
  static Xdotool* person;
  ScratchDir tree;
  FltkBackend backend;
  FixedMachine machine;
  RootsFound steps;
  std::unique_ptr<wizard::Wizard> wizard_;
  std::deque<std::pair<bool, Act>> acts;  // for a drop-down list?, what is done
  std::vector<Fl_Window*> acting;
  Fl_Window* unexpected = nullptr;
  std::chrono::steady_clock::time_point unexpected_since;
};

Xvfb* WindowTest::server = nullptr;
Xdotool* WindowTest::person = nullptr;

TEST_F(WindowTest, EveryPageIsWholeAndReachedByThePointer) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(window().w(), 401);
  EXPECT_EQ(window().h(), 308);
  EXPECT_STREQ(window().label(), "Velcora Tradewell 3.41 setup");
  EXPECT_EQ(on_screen(window(), 0, 0).x, (Fl::w() - 401) / 2);
  EXPECT_EQ(on_screen(window(), 0, 0).y, (Fl::h() - 308) / 2);
  EXPECT_STREQ(widget(m().back_button).label(), "<< Back");
  EXPECT_STREQ(widget(m().cancel_button).label(), "Cancel");
  EXPECT_FALSE(widget(m().back_button).active());
  EXPECT_EQ(page_shown(), 0);

  const char* names[] = {"page-0-welcome",   "page-1-parameters", "page-2-server",
                         "page-3-directory", "page-4-cgi-bin",    "page-5-finish"};
  m().verdict_memo.lines = {"Web server: lighttpd/1.4.69", "Tradewell can be installed on this server."};
  for (int page = 0; page <= 5; ++page) {
    next_to(page);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(widget(m().back_button).active() != 0, page != 0);
    EXPECT_STREQ(widget(m().next_button).label(), page == 5 ? "Finish" : "Next >>");
    expect_texts_whole(m().form, names[page]);
    screenshot(window(), names[page]);
  }

  // The verdict memo has no border: its edge is the page's own colour.
  next_to(5);
  click(m().back_button);
  click(m().back_button);
  click(m().back_button);
  ASSERT_EQ(page_shown(), 2);
  const Fl_Widget& memo = widget(m().verdict_memo);
  const Pixels shown = pixels(window());
  const Rgb page = shown.at(memo.x() - 3, memo.y() + 4);
  for (int x = memo.x(); x < memo.x() + memo.w(); ++x) {
    ASSERT_EQ(shown.at(x, memo.y()), page) << "top edge at " << x;
    ASSERT_EQ(shown.at(x, memo.y() + memo.h() - 1), page) << "bottom edge at " << x;
  }
  for (int y = memo.y(); y < memo.y() + memo.h(); ++y) {  // its lines start at the left edge
    ASSERT_EQ(shown.at(memo.x() + memo.w() - 1, y), page) << "right edge at " << y;
  }

  // Back to the welcome page and on to the end: Finish ends the run.
  click(m().back_button);
  click(m().back_button);
  EXPECT_EQ(page_shown(), 0);
  EXPECT_FALSE(widget(m().back_button).active());
  next_to(5);
  click(m().next_button);
  EXPECT_TRUE(backend.quitting());
  EXPECT_FALSE(window().shown());
  EXPECT_EQ(backend.run(), 0);
  EXPECT_EQ(steps.calls.back(), "finish_installation");
}

TEST_F(WindowTest, RadioPairsSwitchByQuickAndSlowClicks) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    int page;
    forms::RadioButton& existing;
    forms::RadioButton& create;
    forms::Component& existing_panel;
    forms::Component& new_panel;
    const bool& use_existing;
  };
  const Case cases[] = {
      {3, m().existing_alias_radio, m().new_alias_radio, m().existing_alias_panel, m().new_alias_panel,
       wizard_->state().use_existing_alias},
      {4, m().existing_cgi_radio, m().new_cgi_radio, m().existing_cgi_panel, m().new_cgi_panel,
       wizard_->state().use_existing_cgi},
  };
  for (const Case& c : cases) {
    next_to(c.page);
    ASSERT_FALSE(HasFatalFailure());
    for (bool slowly : {false, true}) {
      SCOPED_TRACE(c.create.caption + (slowly ? ", slow clicks" : ", quick clicks"));
      slowly ? click_slowly(c.create) : click(c.create);
      EXPECT_EQ(static_cast<Fl_Button&>(widget(c.create)).value(), 1);
      EXPECT_EQ(static_cast<Fl_Button&>(widget(c.existing)).value(), 0);
      EXPECT_TRUE(widget(c.new_panel).visible());
      EXPECT_FALSE(widget(c.existing_panel).visible());
      EXPECT_FALSE(c.use_existing);
      screenshot(window(), "radio-" + c.create.name() + (slowly ? "-slow" : "-quick"));

      slowly ? click_slowly(c.existing) : click(c.existing);
      EXPECT_EQ(static_cast<Fl_Button&>(widget(c.existing)).value(), 1);
      EXPECT_EQ(static_cast<Fl_Button&>(widget(c.create)).value(), 0);
      EXPECT_TRUE(widget(c.existing_panel).visible());
      EXPECT_FALSE(widget(c.new_panel).visible());
      EXPECT_TRUE(c.use_existing);
    }
  }
  // Next stays usable after the pair went back to an existing alias.
  EXPECT_TRUE(widget(m().next_button).active());
}

TEST_F(WindowTest, ListsAndFieldsTakeThePointerAndTheKeys) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  next_to(1);
  ASSERT_FALSE(HasFatalFailure());

  // The host-name list drops under its field, inside the window; a click picks a row.
  auto& combo = static_cast<ComboWidget&>(widget(m().host_combo));
  EXPECT_STREQ(combo.input().value(), "www.example.com");
  Point menu_at{}, menu_size{};
  pick_row(combo.button(), 1, 2, &menu_at, &menu_size, "page-1-host-names");
  const Point field = on_screen(combo, 0, 0);
  const Point frame = on_screen(window(), 0, 0);
  EXPECT_EQ(menu_at.x, field.x);
  EXPECT_EQ(menu_at.y, field.y + combo.h());
  EXPECT_GE(menu_at.x, frame.x);
  EXPECT_LE(menu_at.x + menu_size.x, frame.x + window().w());
  EXPECT_LE(menu_at.y + menu_size.y, frame.y + window().h());
  EXPECT_EQ(m().host_combo.text(), "shop.example.com");
  EXPECT_STREQ(combo.input().value(), "shop.example.com");
  // A name the list does not hold is typed into the field.
  click(combo.input());
  key("ctrl+a");
  type("host.example.org");
  EXPECT_EQ(m().host_combo.text(), "host.example.org");
  // Alt+Down drops the list from the keyboard; the keys choose in it.
  in_next_list([&](Fl_Window&) {
    key("Down");
    key("Return");
  });
  key("alt+Down");
  EXPECT_EQ(m().host_combo.text(), "www.example.com");

  // Keys typed in the window pass the filter of each edit.
  click(m().port_edit);
  key("End");
  type("8a0 8");
  EXPECT_EQ(m().port_edit.text(), "80808");
  key("BackSpace");
  EXPECT_EQ(m().port_edit.text(), "8080");
  click(m().email_edit);
  type("ad min@example.com");
  EXPECT_EQ(m().email_edit.text(), "admin@example.com");
  EXPECT_STREQ(static_cast<Fl_Input&>(widget(m().email_edit)).value(), "admin@example.com");

  // The drop-down lists of pages 3 and 4 keep their pairs on one row.
  next_to(3);
  ASSERT_FALSE(HasFatalFailure());
  pick_row(widget(m().alias_dir_combo), 1, 2);
  EXPECT_EQ(m().alias_url_combo.index(), 1);
  EXPECT_EQ(static_cast<Fl_Choice&>(widget(m().alias_url_combo)).value(), 1);
  EXPECT_EQ(m().install_dir_edit.text(), steps.root + "/beta");
  pick_row(widget(m().alias_url_combo), 0, 2);
  EXPECT_EQ(m().alias_dir_combo.index(), 0);
  EXPECT_EQ(m().install_dir_edit.text(), steps.root + "/alpha");
  click(m().new_alias_radio);
  click(m().new_alias_url_edit);
  type("/tw");
  EXPECT_EQ(m().new_alias_url_edit.text(), "/tw");
  in_next_window([&](Fl_Window&) {
    wizard_->directory_dialog().change_directory(steps.root + "/beta");
    click(wizard_->directory_dialog().ok_button);
  });
  click(m().new_alias_dir_button);
  EXPECT_EQ(m().new_alias_dir_edit.text(), steps.root + "/beta");
  click(m().existing_alias_radio);

  next_to(4);
  ASSERT_FALSE(HasFatalFailure());
  pick_row(widget(m().cgi_url_combo), 1, 2);
  EXPECT_EQ(m().cgi_dir_combo.index(), 1);
  EXPECT_EQ(static_cast<Fl_Choice&>(widget(m().cgi_dir_combo)).value(), 1);
  click(m().web_user_edit);
  key("ctrl+a");
  type("lighttpd");
  EXPECT_EQ(m().web_user_edit.text(), "lighttpd");
  click(m().new_cgi_radio);
  click(m().new_cgi_url_edit);
  type("/cgi-tw/");
  EXPECT_EQ(m().new_cgi_url_edit.text(), "/cgi-tw/");

  // Rows are text, not menu paths: "/" opens no submenu, "@" and "&" stay.
  click(m().back_button);
  ASSERT_EQ(page_shown(), 3);
  m().alias_dir_combo.set_items({"/srv/www", "/srv/a@b/x_y&z"});
  m().alias_dir_combo.set_index(1);
  backend.sync();
  auto& rows = static_cast<Fl_Choice&>(widget(m().alias_dir_combo));
  ASSERT_EQ(rows.size(), 3);  // two rows and the menu's end
  EXPECT_FALSE(rows.menu()[0].submenu());
  EXPECT_FALSE(rows.menu()[1].submenu());
  EXPECT_EQ(rows.value(), 1);
  screenshot(window(), "page-3-rows-as-text");
}

TEST_F(WindowTest, UnpackOnlyPageByThePointer) {
  machine.platform = 1;
  start();
  ASSERT_FALSE(HasFatalFailure());
  click(m().next_button);
  ASSERT_EQ(page_shown(), 2);
  EXPECT_STREQ(widget(m().next_button).label(), "Finish");
  EXPECT_FALSE(widget(m().back_button).active());
  expect_texts_whole(m().form, "page-2-unpack-only");
  screenshot(window(), "page-2-unpack-only");
  wizard::DirectoryDialog& dialog = wizard_->directory_dialog();
  in_next_window([&](Fl_Window&) {
    dialog.change_directory(steps.root + "/alpha");
    click(dialog.ok_button);
  });
  click(m().extract_dir_button);
  EXPECT_EQ(m().extract_dir_edit.text(), steps.root + "/alpha");
  click(m().next_button);
  EXPECT_EQ(steps.calls, std::vector<std::string>{"unpack_only"});
  EXPECT_TRUE(backend.quitting());
  EXPECT_EQ(backend.run(), 0);
}

TEST_F(WindowTest, DirectoryDialogSelectsOnAClickAndEntersOnADoubleClickOrEnter) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  next_to(4);
  ASSERT_FALSE(HasFatalFailure());
  click(m().new_cgi_radio);
  wizard::DirectoryDialog& dialog = wizard_->directory_dialog();
  dialog.change_directory(steps.root);  // where the person left it last time
  const std::string& root = steps.root;
  // The dialog's window is made when it is first shown.
  auto list = [&]() -> DirectoryBrowser& { return static_cast<DirectoryBrowser&>(widget(dialog.directory_list)); };
  auto row_of = [&](const std::string& path) {
    for (std::size_t i = 0; i < dialog.directory_list.rows.size(); ++i) {
      if (dialog.directory_list.rows[i].path == path) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no row " << path;
    return 0;
  };
  auto at_row = [&](const std::string& path) {
    return on_screen(list(), list().w() / 3, list().row_middle(row_of(path)) - list().y());
  };
  auto selected = [&] { return dialog.directory_list.rows.at(static_cast<std::size_t>(list().value() - 1)).path; };

  in_next_window([&](Fl_Window& d) {
    fl_font(FL_HELVETICA_BOLD, 12);  // a frame's title, and room for its buttons
    EXPECT_GE(d.w(), static_cast<int>(fl_width("Select directory")) + 4 * 24);
    screenshot(d, "select-directory");
    expect_texts_whole(dialog.form, "Select directory");
    EXPECT_TRUE(wait_until([&] { return focused(dialog.directory_list); })) << "the list has the keyboard";

    // A click selects; only a double click enters.
    Point p = at_row(root + "/beta");
    person->click(p.x, p.y);
    settle();
    EXPECT_EQ(selected(), root + "/beta");
    EXPECT_EQ(dialog.directory(), root);
    p = at_row(root + "/alpha");
    person->double_click(p.x, p.y);
    settle();
    EXPECT_EQ(dialog.directory(), root + "/alpha");
    p = at_row(root);
    person->double_click(p.x, p.y);
    settle();
    EXPECT_EQ(dialog.directory(), root);

    // Up and Down reach every sibling; Enter enters the one selected.
    EXPECT_EQ(selected(), root);
    for (const char* sibling : {"/alpha", "/beta", "/gamma"}) {
      key("Down");
      EXPECT_EQ(selected(), root + sibling);
      EXPECT_EQ(dialog.directory(), root);
    }
    key("Up");
    EXPECT_EQ(selected(), root + "/beta");
    key("Down");
    key("Return");
    EXPECT_EQ(dialog.directory(), root + "/gamma");
    EXPECT_EQ(selected(), root + "/gamma");
    EXPECT_TRUE(d.shown()) << "Enter in the list does not close the dialog";

    // A slow click selects too, and Ok answers the directory entered.
    const Point inner = at_row(root + "/gamma/inner");
    person->press(inner.x, inner.y);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    while (std::chrono::steady_clock::now() < until) Fl::wait(0.02);
    person->release();
    settle();
    EXPECT_EQ(selected(), root + "/gamma/inner");
    EXPECT_EQ(dialog.directory(), root + "/gamma");
    click(dialog.ok_button);
  });
  click(m().new_cgi_dir_button);
  EXPECT_EQ(m().new_cgi_dir_edit.text(), root + "/gamma");

  // Making a subdirectory: the name is typed at once, Enter makes it; the
  // second time the box says it exists and the focus goes back to the button.
  std::string exists_text;
  in_next_window([&](Fl_Window&) {
    in_next_window([&](Fl_Window& made) {
      expect_texts_whole(dialog.subdirectory.form, "Make subdirectory");
      screenshot(made, "make-subdirectory");
      EXPECT_TRUE(wait_until([&] { return focused(dialog.subdirectory.name_edit); }));
      type("made");
      key("Return");
    });
    click(dialog.make_subdirectory_button);
    EXPECT_TRUE(fs::is_directory(root + "/gamma/made"));
    EXPECT_EQ(row_of(root + "/gamma/made") > 0, true);
    EXPECT_EQ(dialog.directory(), root + "/gamma");

    in_next_window([&](Fl_Window&) {
      answer_box("Cancel", &exists_text);
      type("made");
      key("Return");
    });
    click(dialog.make_subdirectory_button);
    EXPECT_TRUE(wait_until([&] { return focused(dialog.make_subdirectory_button); }))
        << "focus back on Make subdirectory";
    click(dialog.cancel_button);
  });
  click(m().new_cgi_dir_button);
  EXPECT_EQ(exists_text, "Directory already exists");
  EXPECT_EQ(m().new_cgi_dir_edit.text(), root + "/gamma");

  // Kept inside the alias directory: its parent cannot be entered.
  click(m().back_button);
  ASSERT_EQ(page_shown(), 3);
  in_next_window([&](Fl_Window&) {
    EXPECT_EQ(dialog.directory(), root + "/alpha");
    const Point p = at_row(root);
    person->double_click(p.x, p.y);
    settle();
    EXPECT_EQ(dialog.directory(), root + "/alpha");
    click(dialog.ok_button);
  });
  click(m().install_dir_button);
  EXPECT_EQ(m().install_dir_edit.text(), root + "/alpha");
}

// After each message box of the pages the keyboard is where the page wants
// it: what the person types next lands in the field the box spoke of.
TEST_F(WindowTest, FocusAfterEachMessageBox) {
  struct Case {
    const char* name;
    std::function<void(WindowTest&)> arrange;  // before the window shows
    std::function<void(WindowTest&)> open;     // the act the box answers
    std::string text;                          // the box's first line
    const char* button;
    std::function<forms::Component&(MainForm&)> focus;
    const char* typed;  // then typed; empty: nothing
    std::function<std::string(MainForm&)> got;
  };
  const Case cases[] = {
      {"address refused", [](WindowTest&) {},
       [](WindowTest& t) {
         t.next_to(1);
         t.click(t.m().email_edit);
         t.type("bad");
         t.click(t.m().next_button);
       },
       std::string("bad") + engine::kNotValidEmail, "Cancel",
       [](MainForm& f) -> forms::Component& { return f.email_edit; }, "admin@example.com",
       [](MainForm& f) { return f.email_edit.text(); }},
      {"no computer name", [](WindowTest& t) { t.machine.host.reset(); },
       [](WindowTest& t) { t.click(t.m().next_button); }, "Setup can't determine your computer name.", "OK",
       [](MainForm& f) -> forms::Component& { return f.host_combo; }, "shop.example.com",
       [](MainForm& f) { return f.host_combo.text(); }},
      {"the server check failed: Next again", [](WindowTest& t) { t.steps.no_server = true; },
       [](WindowTest& t) {
         t.next_to(1);
         t.click(t.m().email_edit);
         t.type("admin@example.com");
         t.click(t.m().next_button);
       },
       "Can't connect to the web server on port 80.", "Cancel",
       [](MainForm& f) -> forms::Component& { return f.next_button; }, "", [](MainForm&) { return std::string(); }},
      {"Cancel answered No", [](WindowTest&) {},
       [](WindowTest& t) {
         t.next_to(1);
         t.click(t.m().cancel_button);
       },
       "Setup is not complete. If you quit setup program", "No",
       [](MainForm& f) -> forms::Component& { return f.cancel_button; }, "", [](MainForm&) { return std::string(); }},
      {"alias directory missing", [](WindowTest& t) { t.steps.root = "/nonexistent-tradewell-root"; },
       [](WindowTest& t) {
         t.next_to(3);
         t.pick_row(t.widget(t.m().alias_dir_combo), 1, 2);
       },
       "Directory /nonexistent-tradewell-root/beta not exists.", "Cancel",
       [](MainForm& f) -> forms::Component& { return f.alias_dir_combo; }, "", [](MainForm&) { return std::string(); }},
      {"unpacking directory missing", [](WindowTest& t) { t.machine.platform = 1; },
       [](WindowTest& t) {
         t.click(t.m().next_button);
         t.click(t.m().next_button);
       },
       "Directory  not exists.", "Cancel", [](MainForm& f) -> forms::Component& { return f.next_button; }, "",
       [](MainForm&) { return std::string(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine = FixedMachine{};
    steps = RootsFound{};
    steps.root = fs::canonical(tree.path()).string();
    c.arrange(*this);
    start();
    ASSERT_FALSE(HasFatalFailure());
    std::string shown;
    answer_box(c.button, &shown);
    c.open(*this);
    EXPECT_EQ(shown.substr(0, shown.find('\n')), c.text);
    forms::Component& wanted = c.focus(m());
    EXPECT_TRUE(wait_until([&] { return focused(wanted); })) << "the focus is not on " << wanted.name();
    if (*c.typed != '\0') {
      type(c.typed);
      EXPECT_EQ(c.got(m()), c.typed);
    }
    wizard_.reset();
    settle();
  }
}

TEST_F(WindowTest, CloseAndEscapeAreRefusedCancelYesEnds) {
  start();
  ASSERT_FALSE(HasFatalFailure());
  // The window manager's close.
  XClientMessageEvent close{};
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

  key("Escape");
  key("alt+F4");
  EXPECT_TRUE(window().shown());
  EXPECT_FALSE(backend.quitting());

  // Cancel asks; the box is answered "No", then "Yes".
  in_next_window([&](Fl_Window& box) {
    screenshot(box, "cancel-question");
    click(box_button(box, "No"));
  });
  click(m().cancel_button);
  EXPECT_FALSE(backend.quitting());
  EXPECT_TRUE(window().shown());

  answer_box("Yes", nullptr);
  click(m().cancel_button);
  EXPECT_TRUE(backend.quitting());
  EXPECT_FALSE(window().shown());
  EXPECT_EQ(backend.run(), 1);
}

TEST_F(WindowTest, EventLoopDeliversPipeAndTimers) {
  FltkEventLoop loop;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int reads = 0;
  loop.watch(fds[0], port::Readiness::readable, [&] {
    char c;
    if (read(fds[0], &c, 1) == 1) ++reads;
  });
  bool cancelled_ran = false;
  const auto cancelled = loop.add_timer(0.05, [&] { cancelled_ran = true; });
  loop.cancel_timer(cancelled);
  bool timer_ran = false;
  loop.add_timer(0.01, [&] {
    timer_ran = true;
    ASSERT_EQ(write(fds[1], "x", 1), 1);
  });
  loop.run_until([&] { return reads == 1; });
  EXPECT_TRUE(timer_ran);
  loop.unwatch(fds[0], port::Readiness::readable);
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
}  // namespace installer::window
