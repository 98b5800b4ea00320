#include "installer/unattended/unattended_run.h"

#include <optional>
#include <string>
#include <vector>

#include "installer/port/directories.h"
#include "installer/wizard/messages.h"

namespace installer::unattended {

namespace {

using forms::Button;
using forms::Edit;
using forms::ListChoice;

// One run over the pages. Each page answers true to go on; false when the
// run is over, with `status_` holding the exit status.
class Run {
public:
    Run(wizard::Wizard& wizard, PrintingBackend& ui, const Answers& answers, const Print& print)
        : w_(wizard), m_(wizard.form()), ui_(ui), a_(answers), print_(print) {}

    int go() {
        w_.show();
        if (!press_next()) return status_;
        if (w_.extract_only()) {   // a platform the wizard only unpacks on
            show_lines(m_.mem_www.lines);
            unpack_only();
            return status_;
        }
        if (!on_step(1) || !page1() || !next(2)) return status_;
        show_lines(m_.mem_www.lines);
        if (m_.b_next.caption == wizard::text::kFinish) {   // an unknown server
            unpack_only();
            return status_;
        }
        if (!next(3) || !page3() || !next(4) || !page4() || !next(5)) return status_;
        show_lines({m_.finish_url.caption});
        if (next(6)) stop("the installation did not complete");
        return status_;
    }

private:
    bool stop(const std::string& why) {
        print_("unattended: " + why);
        status_ = wizard::kExitAbandoned;
        return false;
    }

    // Page texts the wizard fills in for the user to read.
    void show_lines(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            if (!line.empty()) print_(forms::message_lines(line));
        }
    }

    bool ended() {
        if (auto status = ui_.exit_status()) {
            status_ = *status;
            return true;
        }
        return false;
    }

    // What a window does between two acts of the user: the timers that are
    // due now run (a step may leave its last word for the status bar so).
    void settle() {
        bool settled = false;
        w_.event_loop().add_timer(0, [&settled] { settled = true; });
        w_.event_loop().run_until([&settled] { return settled; });
    }

    // Next; false when the run is over (the wizard ended, or Next was refused).
    bool press_next() {
        const int from = w_.installer().Step;
        if (!ui_.press(m_.b_next)) return stop("Next cannot be pressed on page " + std::to_string(from));
        if (ended()) return false;
        settle();
        return !ended();
    }

    bool on_step(int step) {
        if (w_.installer().Step == step) return true;
        return stop("the wizard stayed on page " + std::to_string(w_.installer().Step));
    }

    // Next, then the wizard must be on `step` (or have ended).
    bool next(int step) { return press_next() && on_step(step); }

    bool need(const std::optional<std::string>& value, const char* key, const char* what) {
        return value ? true : stop(std::string(key) + " is needed: " + what);
    }

    // Puts the value into a field the user types into; the field must hold it unchanged.
    bool fill(Edit& edit, const std::string& value, const char* key) {
        if (!edit.usable()) return stop(std::string(key) + ": its field cannot be used now");
        edit.set_text(value);
        if (edit.text() != value) return stop(std::string(key) + ": the wizard does not take \"" + value + "\"");
        return true;
    }

    // Chooses `value` in the directory dialog that `opener` shows; the field
    // `into` must then hold the directory. `within`: the dialog's restriction.
    bool choose(Button& opener, Edit& into, const std::string& value, const char* key,
                const std::string& within = "") {
        const auto canonical = port::canonical_directory(value);
        if (!canonical) return stop(std::string(key) + ": " + value + " is not a directory");
        auto& dialog = w_.directory_dialog();
        ui_.queue_dialog([this, &dialog, value](forms::Form&) {
            dialog.change_directory(value);
            ui_.press(dialog.b_ok);
        });
        if (!ui_.press(opener)) return stop(std::string(key) + ": the directory cannot be chosen now");
        if (into.text() != *canonical) {
            return stop(std::string(key) + ": " + value + " cannot be chosen here" +
                        (within.empty() ? std::string() : " (it must lie in " + within + ")"));
        }
        return true;
    }

    // Picks the row of `list` that reads `value`.
    bool pick_row(ListChoice& list, const std::string& value, const char* key) {
        const auto& items = list.items();
        for (std::size_t row = 0; row < items.size(); ++row) {
            if (items[row] != value) continue;
            if (!ui_.pick(list, static_cast<int>(row))) return stop(std::string(key) + ": the list cannot be used now");
            return true;
        }
        std::string offered;
        for (const std::string& item : items) offered += (offered.empty() ? "" : ", ") + item;
        return stop(std::string(key) + ": the server has no " + value +
                    (offered.empty() ? std::string(" (it offers none)") : " (it offers " + offered + ")"));
    }

    bool page1() {
        if (a_.host) {
            m_.cb_cname.set_text(*a_.host);
            if (m_.cb_cname.text() != *a_.host) return stop("host: the wizard does not take \"" + *a_.host + "\"");
        } else if (m_.cb_cname.text().empty()) {
            return stop("host is needed: no name of this computer was found");
        }
        if (!fill(m_.ed_port, a_.port.value_or("80"), "port")) return false;
        return need(a_.email, "email", "page 1 asks for the administrator's address") &&
               fill(m_.ed_email, *a_.email, "email");
    }

    // The unpack-only page: extract_dir chosen, then Finish must end the wizard.
    void unpack_only() {
        if (!need(a_.extract_dir, "extract_dir", "the wizard can only unpack here")) return;
        if (!choose(m_.b_ex, m_.ed_ex, *a_.extract_dir, "extract_dir")) return;
        if (press_next()) stop("the unpacking did not complete");
    }

    bool page3() {
        if (!need(a_.alias, "alias", "page 3 asks where the shop's files go")) return false;
        if (*a_.alias == "new") {
            if (!ui_.press(m_.rb_newalias)) return stop("alias: \"Create new\" cannot be chosen");
            return fill(m_.ed_twinst_newurl, *a_.alias_url, "alias_url") &&
                   choose(m_.b_tw_newpath, m_.ed_twinst_newpath, *a_.alias_dir, "alias_dir");
        }
        if (!ui_.press(m_.rb_exalias)) return stop("alias: \"Use existing\" cannot be chosen");
        if (!pick_row(m_.cb_twins_url, *a_.alias_url, "alias_url")) return false;
        if (!m_.b_next.enabled) return stop("alias_url: " + *a_.alias_url + " cannot take the shop's files");
        if (a_.install_dir) return choose(m_.b_tw_path, m_.ed_tw_path, *a_.install_dir, "install_dir",
                                            m_.cb_twins_path.text());
        return true;
    }

    bool page4() {
        if (a_.web_user && !fill(m_.ed_user, *a_.web_user, "web_user")) return false;
        if (!need(a_.cgi, "cgi", "page 4 asks for the cgi-bin")) return false;
        if (*a_.cgi == "new") {
            if (!ui_.press(m_.rb_new)) return stop("cgi: \"Create new cgi-bin\" cannot be chosen");
            return fill(m_.ed_cgi_url, *a_.cgi_url, "cgi_url") &&
                   choose(m_.b_cgi_path, m_.ed_cgi_path, *a_.cgi_dir, "cgi_dir");
        }
        if (!ui_.press(m_.rb_ex)) return stop("cgi: \"Use existing cgi-bin\" cannot be chosen");
        if (!m_.p_cgi_ex.showing()) return stop("cgi: the server names no cgi-bin; give cgi = new");
        return pick_row(m_.cb_url, *a_.cgi_url, "cgi_url");
    }

    wizard::Wizard& w_;
    wizard::MainForm& m_;
    PrintingBackend& ui_;
    const Answers& a_;
    const Print& print_;
    int status_ = wizard::kExitAbandoned;
};

}  // namespace

int run_unattended(wizard::Wizard& wizard, PrintingBackend& ui, const Answers& answers, const Print& print) {
    wizard.on_status = [&print](std::string_view text) {
        if (!text.empty()) print(forms::message_lines(text));
    };
    const int status = Run(wizard, ui, answers, print).go();
    wizard.on_status = nullptr;
    return status;
}

}  // namespace installer::unattended
