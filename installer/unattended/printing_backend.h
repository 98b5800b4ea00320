// The headless backend of an unattended run: every message box is printed
// (its lines as lines) through `print` before it is answered. Nothing is
// queued, so each box gets its safe answer: No to a question, the one button
// of an error box. Dialogs run the scripts queued for them, as headless.
#pragma once
#include <functional>
#include <string_view>

#include "installer/forms/headless_backend.h"

namespace installer::unattended {

// Takes one piece of text for the transcript, without its final line break.
using Print = std::function<void(std::string_view text)>;

class PrintingBackend : public forms::HeadlessBackend {
public:
    PrintingBackend(port::EventLoop& loop, Print print) : HeadlessBackend(loop), print_(std::move(print)) {}

    forms::Answer message_box(std::string_view text, forms::Icon icon, forms::ButtonSet buttons) override {
        print_(forms::message_lines(text));
        return HeadlessBackend::message_box(text, icon, buttons);
    }

private:
    Print print_;
};

}  // namespace installer::unattended
