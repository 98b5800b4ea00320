#include "installer/webserver/product_config.h"

#include "installer/port/config_files.h"
#include "shop/common/ascii.h"

namespace installer {

namespace fs = installer::port;

ProductConfig product_config(const std::string& config_directory, std::string_view file_name) {
    std::string name(file_name);
    return {config_directory + "/conf-available/" + name, config_directory + "/conf-enabled/" + name,
            "../conf-available/" + name};
}

RootWrite add_to_product_config(const ProductConfig& config, std::string_view header, std::string_view addition,
                                const ConfigCheck& check) {
    RootWrite outcome;
    std::optional<std::string> old_text = fs::read_whole_file(config.available_file);
    bool was_enabled = fs::is_symlink(config.enabled_link);
    std::string text = old_text ? *old_text : std::string(header);
    text += addition;
    if (!fs::replace_file(config.available_file, text)) {
        outcome.note = "cannot write " + config.available_file;
        return outcome;
    }
    std::optional<std::string> refused;
    if (!was_enabled && !fs::make_symlink(config.link_target, config.enabled_link))
        refused = "cannot enable " + config.enabled_link;
    else
        refused = check();
    if (!refused) {
        outcome.written = true;
        return outcome;
    }
    if (!was_enabled) fs::remove_path(config.enabled_link);
    bool restored = old_text ? fs::replace_file(config.available_file, *old_text) : fs::remove_path(config.available_file);
    outcome.note = *refused + (restored ? "" : "; the earlier " + config.available_file + " could not be put back");
    return outcome;
}

std::optional<std::string> refuse_root(const std::string& url, const std::string& directory) {
    bool url_fits = url.size() > 1 && url.front() == '/' && url.find("..") == std::string::npos &&
                    url.find("//") == std::string::npos;
    for (char c : url)
        url_fits = url_fits && (is_ascii_letter(c) || is_ascii_digit(c) || std::string_view("-_./").find(c) != std::string_view::npos);
    if (!url_fits) return "the URL " + url + " is refused";
    bool directory_fits = !directory.empty() && directory.front() == '/' && directory.find("..") == std::string::npos;
    for (char c : directory)
        directory_fits = directory_fits && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f &&
                         std::string_view("\"\\$^[]").find(c) == std::string_view::npos;
    if (!directory_fits) return "the directory " + directory + " is refused";
    return std::nullopt;
}

std::string without_trailing_slash(std::string text) {
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace installer

namespace installer {

std::string literal_pattern(const std::string& text) {
    std::string pattern;
    for (char c : text) {
        if (is_ascii_letter(c) || is_ascii_digit(c) || c == '/' || c == '_' || c == '-')
            pattern += c;
        else
            pattern += std::string("[") + c + "]";
    }
    return pattern;
}

}  // namespace installer
