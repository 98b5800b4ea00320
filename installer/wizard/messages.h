// The wizard's own texts, exactly as the user sees them; the texts of the
// checks it shares with the answers file are the engine's (engine/messages.h).
// Line breaks are written "\n\r" as the wizard has always written them; the
// backends show each pair as one line break.
#pragma once

namespace installer::wizard::text {

inline constexpr const char* kTitle = "Velcora Tradewell 3.41 setup";
inline constexpr const char* kNext = "Next >>";
inline constexpr const char* kFinish = "Finish";

inline constexpr const char* kCancelQuestion =
    "Setup is not complete. If you quit setup program\n\rnow, Velcora Tradewell will not be "
    "installed.\n\r\n\rAre you sure to exit setup ?";
inline constexpr const char* kDirectoryExists = "Directory already exists";
inline constexpr const char* kCantCreateDirectory = "Can't create directory";

}  // namespace installer::wizard::text
