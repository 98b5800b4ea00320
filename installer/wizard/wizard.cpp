#include "installer/wizard/wizard.h"

#include "installer/port/directories.h"
#include "installer/wizard/email_check.h"
#include "installer/wizard/messages.h"

namespace installer::wizard {

namespace {

constexpr const char* kArchiveName = "data.tw";

}  // namespace

Wizard::Wizard(forms::Backend& backend, const port::Machine& machine, StepOperations& operations,
               std::string_view program_path)
    : backend_(backend),
      machine_(machine),
      operations_(operations),
      main_(backend),
      dirform_(backend, port::directory_part(program_path)) {
    // FormCreate.
    installer_.SetupDir = port::directory_part(program_path);
    installer_.ArchivePath = installer_.SetupDir + "/" + kArchiveName;
    installer_.RequiredCount = 145;
    installer_.Step = 0;
    extract_only_ = false;
    wire();
}

void Wizard::wire() {
    MainForm& m = main_;
    m.b_back.on_click = [this] { b_backClick(); };
    m.b_next.on_click = [this] { b_nextClick(); };
    m.b_cancel.on_click = [this] { b_cancelClick(); };
    m.b_tw_path.on_click = [this] { b_tw_pathClick(); };
    m.b_cgi_path.on_click = [this] { b_cgi_pathClick(); };
    m.b_tw_newpath.on_click = [this] { b_tw_newpathClick(); };
    m.b_ex.on_click = [this] { b_exClick(); };
    m.rb_ex.on_click = [this] { rb_cgiClick(main_.rb_ex); };
    m.rb_new.on_click = [this] { rb_cgiClick(main_.rb_new); };
    m.rb_exalias.on_click = [this] { rb_aliasClick(main_.rb_exalias); };
    m.rb_newalias.on_click = [this] { rb_aliasClick(main_.rb_newalias); };
    m.cb_path.on_change = [this] { cb_cgi_Change(main_.cb_path); };
    m.cb_url.on_change = [this] { cb_cgi_Change(main_.cb_url); };
    m.cb_twins_url.on_change = [this] { cb_alias_change(main_.cb_twins_url); };
    m.cb_twins_path.on_change = [this] { cb_alias_change(main_.cb_twins_path); };
}

void Wizard::show() { backend_.show_main(main_.form); }

void Wizard::butt_en(bool next) {
    main_.b_next.enabled = true;
    main_.b_back.enabled = true;
    main_.b_cancel.enabled = true;
    main_.b_next.caption = next ? text::kNext : text::kFinish;
}

void Wizard::butt_dis() {
    main_.b_next.enabled = false;
    main_.b_back.enabled = false;
    main_.b_cancel.enabled = false;
}

void Wizard::status(std::string_view text) {
    main_.sb.caption.assign(text);
    if (on_status) on_status(text);
}

void Wizard::error(std::string_view text, forms::ButtonSet buttons) {
    backend_.message_box(text, forms::Icon::error, buttons);
}

void Wizard::finish(int exit_status) { backend_.quit(exit_status); }

void Wizard::show_page(int number) {
    for (std::size_t i = 0; i < main_.pages.size(); ++i) {
        main_.pages[i]->visible = static_cast<int>(i) == number;
    }
}

void Wizard::backPanels() {
    show_page(installer_.Step);
    main_.b_back.enabled = installer_.Step != 0;
    main_.b_next.caption = text::kNext;
}

void Wizard::b_backClick() {
    const FocusBefore before = focus_before();
    installer_.Step = installer_.Step - 1;
    backPanels();
    keep_focus(before);
}

Wizard::FocusBefore Wizard::focus_before() const {
    return {main_.form.focus(), main_.form.focus_requests()};
}

void Wizard::keep_focus(const FocusBefore& before) {
    forms::Form& f = main_.form;
    if (backend_.quitting() || f.focus_requests() != before.requests) return;   // asked for elsewhere
    if (before.component != nullptr && before.component->usable()) {
        f.set_focus(before.component);
    } else if (main_.b_next.usable()) {
        f.set_focus(&main_.b_next);
    }
}

void Wizard::not_exists(const std::string& directory) {
    error(std::string(text::kDirectory) + directory + text::kNotExists);
}

void Wizard::extract_finish() {
    Installer& s = installer_;
    s.InstallDir = main_.ed_ex.text();
    if (!port::is_directory(s.InstallDir)) {
        not_exists(s.InstallDir);
        return;
    }
    butt_dis();
    const int result = operations_.Extract(*this);
    if (backend_.quitting()) return;
    // Whatever happened, the page can be used again: Finish to retry, Cancel to leave.
    butt_en(false);
    main_.b_back.enabled = false;
    switch (result) {
        case 0:
            if (s.ExtractedCount < s.RequiredCount) {
                error(text::kCantUnpack);
                return;
            }
            finish(kExitCompleted);
            return;
        case 1:
            error(std::string(text::kNoPrivileges) + s.InstallDir + text::kNoPrivilegesEnd);
            return;
        case 2:
            not_exists(s.InstallDir);
            return;
        default:
            error(text::kCantUnzip);
            return;
    }
}

void Wizard::b_nextClick() {
    const FocusBefore before = focus_before();
    step_machine();
    keep_focus(before);
}

void Wizard::step_machine() {
    Installer& s = installer_;
    if (extract_only_) {
        extract_finish();
        return;
    }
    if (s.Step == 0) {
        s.IsNT = machine_.platform_id() == port::kMultiUserPlatform;
        if (!s.IsNT) {
            main_.pages[0]->visible = false;
            main_.pages[2]->visible = true;
            main_.mem_www.lines.emplace_back(text::kOtherPlatform);
            butt_en(false);
            main_.b_back.enabled = false;
            extract_only_ = true;
            return;
        }
        if (!machine_.start_sockets()) {
            error(text::kNoTcpIp);
            finish(kExitAbandoned);
            return;
        }
        if (!LoadAPI()) {
            error(text::kNoSetupLibrary);
            finish(kExitAbandoned);
            return;
        }
        DetectComputerNames();
    }
    if (s.Step == 1) {
        const std::string address = main_.ed_email.text();
        if (const auto problem = EmailProblem(address)) {
            error(text::not_valid_email(address, *problem));
            main_.ed_email.set_text("");
            main_.form.set_focus(&main_.ed_email);
            return;
        }
        s.AdminEmail = address;
    }
    s.Step = s.Step + 1;
    if (s.Step == 2) operations_.CheckServer(*this);
    if (backend_.quitting()) return;
    if (s.Step == 3) operations_.ReadAliases(*this);
    if (backend_.quitting()) return;
    if (s.Step == 4) operations_.InstallPackage(*this);
    if (backend_.quitting()) return;
    if (s.Step == 5) operations_.InstallCgi(*this);
    if (backend_.quitting()) return;
    if (s.Step == 6) operations_.VerifyInstallation(*this);
    if (backend_.quitting()) return;
    status("");
}

void Wizard::b_cancelClick() {
    const forms::Answer answer =
        backend_.message_box(text::kCancelQuestion, forms::Icon::confirmation, forms::ButtonSet::yes_no);
    if (answer != forms::Answer::yes) return;
    operations_.Abandon(*this);
    finish(kExitAbandoned);
}

void Wizard::choose_into(forms::Edit& edit) {
    if (auto chosen = dirform_.choose()) edit.set_text(*chosen);
}

void Wizard::b_tw_pathClick() {
    dirform_.start_directory = main_.cb_twins_path.text();
    dirform_.restricted = installer_.UseExistingAlias;
    choose_into(main_.ed_tw_path);
    dirform_.restricted = false;
}

void Wizard::b_cgi_pathClick() { choose_into(main_.ed_cgi_path); }
void Wizard::b_tw_newpathClick() { choose_into(main_.ed_twinst_newpath); }
void Wizard::b_exClick() { choose_into(main_.ed_ex); }

void Wizard::rb_cgiClick(const forms::RadioButton& sender) {
    const bool existing = sender.caption == "Use existing cgi-bin";
    installer_.UseExistingCgi = existing;
    if (installer_.RootsRead) {
        main_.p_cgi_new.visible = !existing;
        main_.p_cgi_ex.visible = existing;
    }
}

void Wizard::rb_aliasClick(const forms::RadioButton& sender) {
    if (sender.caption == "Use existing") {
        main_.p_newalias.visible = false;
        main_.p_exalias.visible = true;
        installer_.UseExistingAlias = true;
        b_nextCheck();
    } else {
        main_.p_exalias.visible = false;
        main_.p_newalias.visible = true;
        installer_.UseExistingAlias = false;
        main_.b_next.enabled = true;
    }
}

void Wizard::cb_cgi_Change(const forms::ListChoice& sender) {
    if (sender.name() == "cb_path") {
        main_.cb_url.set_index(main_.cb_path.index());
    } else {
        main_.cb_path.set_index(main_.cb_url.index());
    }
}

void Wizard::cb_alias_change(const forms::ListChoice& sender) {
    if (sender.name() == "cb_twins_path") {
        main_.cb_twins_url.set_index(main_.cb_twins_path.index());
    } else {
        main_.cb_twins_path.set_index(main_.cb_twins_url.index());
    }
    b_nextCheck();
    main_.ed_tw_path.set_text(main_.cb_twins_path.text());
}

void Wizard::b_nextCheck() {
    const int row = main_.cb_twins_url.index();
    const auto& marks = installer_.AliasUsable;
    const bool usable = row >= 0 && static_cast<std::size_t>(row) < marks.size() &&
                        marks[static_cast<std::size_t>(row)] == "YES";
    if (!usable) {
        main_.b_next.enabled = false;
        return;
    }
    main_.b_next.enabled = true;
    const std::string directory = main_.cb_twins_path.text();
    if (!port::is_directory(directory)) {
        main_.b_next.enabled = false;
        not_exists(directory);
    }
}

bool Wizard::LoadAPI() { return port::load_setup_library(installer_.SetupDir, setup_api_); }

void Wizard::DetectComputerNames() {
    butt_dis();
    main_.cb_cname.set_items({});
    main_.cb_cname.set_text("");
    main_.ed_port.set_text("80");
    main_.pages[0]->visible = false;
    main_.pages[1]->visible = true;
    status(text::kDetecting);
    status("");
    const auto host = machine_.host_name();
    if (host) {
        main_.cb_cname.set_items(machine_.computer_names(*host));
        main_.cb_cname.set_index(0);
    } else {
        error(text::kNoComputerName, forms::ButtonSet::ok);
        main_.form.set_focus(&main_.cb_cname);   // the name is typed there
    }
    butt_en(true);
}

}  // namespace installer::wizard
