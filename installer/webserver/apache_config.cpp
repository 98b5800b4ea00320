#include "installer/webserver/apache_config.h"

#include "installer/port/config_files.h"
#include "shop/common/ascii.h"

namespace installer {
namespace {

constexpr int kMaxIncludeDepth = 16;

std::string trim(std::string_view text) {
    std::size_t start = 0, end = text.size();
    while (start < end && is_ascii_space(text[start])) ++start;
    while (end > start && is_ascii_space(text[end - 1])) --end;
    return std::string(text.substr(start, end - start));
}

// Words of a directive line; a double-quoted word may hold blanks.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && is_ascii_space(line[at])) ++at;
        if (at == line.size()) break;
        std::string word;
        if (line[at] == '"') {
            for (++at; at < line.size() && line[at] != '"'; ++at) {
                if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == '"') ++at;
                word += line[at];
            }
            ++at;
        } else {
            while (at < line.size() && !is_ascii_space(line[at])) word += line[at++];
        }
        found.push_back(word);
    }
    return found;
}

bool same_word(std::string_view a, std::string_view b) { return ascii_upper(a) == ascii_upper(b); }

class Reader {
public:
    Reader(std::string server_root, std::map<std::string, std::string> variables)
        : server_root_(std::move(server_root)), variables_(std::move(variables)) {}

    bool read_file(const std::string& path, int depth) {
        if (depth > kMaxIncludeDepth) return false;
        std::optional<std::string> text = port::read_whole_file(path);
        if (!text) return false;
        std::string pending;
        std::size_t at = 0;
        while (at < text->size()) {
            std::size_t end = text->find('\n', at);
            if (end == std::string::npos) end = text->size();
            std::string line = trim(std::string_view(*text).substr(at, end - at));
            at = end + 1;
            if (!line.empty() && line.back() == '\\') {
                pending += line.substr(0, line.size() - 1) + " ";
                continue;
            }
            line = pending + line;
            pending.clear();
            if (!line.empty() && line.front() != '#' && !read_line(expand(line), depth)) return false;
        }
        return true;
    }

    ApacheConfig config;

private:
    std::string expand(const std::string& line) const {
        std::string out;
        for (std::size_t at = 0; at < line.size();) {
            std::size_t close = line.find('}', at);
            if (line.compare(at, 2, "${") == 0 && close != std::string::npos) {
                auto found = variables_.find(line.substr(at + 2, close - at - 2));
                if (found != variables_.end()) {
                    out += found->second;
                    at = close + 1;
                    continue;
                }
            }
            out += line[at++];
        }
        return out;
    }

    std::string from_root(const std::string& path) const {
        return !path.empty() && path.front() == '/' ? path : server_root_ + "/" + path;
    }

    bool read_line(const std::string& line, int depth) {
        if (line.compare(0, 2, "</") == 0) {
            if (!sections_.empty()) sections_.pop_back();
            return true;
        }
        if (line.front() == '<') {
            std::string inner = line.substr(1, line.find('>') == std::string::npos ? std::string::npos : line.find('>') - 1);
            std::vector<std::string> parts = words(inner);
            sections_.push_back({parts.empty() ? "" : parts[0], parts.size() > 1 ? parts[1] : ""});
            return true;
        }
        std::vector<std::string> parts = words(line);
        const std::string& name = parts[0];
        if (same_word(name, "Include") || same_word(name, "IncludeOptional"))
            return parts.size() < 2 || include(parts[1], same_word(name, "IncludeOptional"), depth);
        if (same_word(name, "Define") && parts.size() >= 2) variables_[parts[1]] = parts.size() > 2 ? parts[2] : "";
        if (same_word(name, "ServerRoot") && parts.size() >= 2) server_root_ = parts[1];
        if (same_word(name, "User") && parts.size() >= 2) config.user = parts[1];
        if (same_word(name, "PidFile") && parts.size() >= 2) config.pid_file = from_root(parts[1]);
        if (same_word(name, "DocumentRoot") && parts.size() >= 2)
            config.mappings.push_back({ApacheMapping::document_root, "/", parts[1]});
        if (same_word(name, "Alias") && parts.size() >= 3)
            config.mappings.push_back({ApacheMapping::alias, parts[1], parts[2]});
        if (same_word(name, "ScriptAlias") && parts.size() >= 3)
            config.mappings.push_back({ApacheMapping::script_alias, parts[1], parts[2]});
        if (same_word(name, "Options")) options(parts);
        return true;
    }

    void options(const std::vector<std::string>& parts) {
        const Section* directory = nullptr;
        for (const Section& section : sections_)
            if (same_word(section.name, "Directory")) directory = &section;
        if (!directory) return;
        for (std::size_t i = 1; i < parts.size(); ++i)
            if (same_word(parts[i], "ExecCGI") || same_word(parts[i], "+ExecCGI") || same_word(parts[i], "All"))
                config.exec_cgi_directories.push_back(directory->argument);
    }

    bool include(const std::string& pattern, bool optional, int depth) {
        if (depth > kMaxIncludeDepth) return false;
        std::string path = from_root(pattern);
        bool has_pattern = path.find_first_of("*?[") != std::string::npos;
        if (!has_pattern && port::is_directory(path)) return include(path + "/*", true, depth + 1);
        std::vector<std::string> files = port::glob_paths(path);
        if (files.empty()) return optional || has_pattern;
        for (const std::string& file : files) {
            bool read = port::is_directory(file) ? include(file, true, depth + 1) : read_file(file, depth + 1);
            if (!read) return false;
        }
        return true;
    }

    struct Section {
        std::string name;
        std::string argument;
    };

    std::string server_root_;
    std::map<std::string, std::string> variables_;
    std::vector<Section> sections_;
};

}  // namespace

std::optional<ApacheConfig> read_apache_config(const std::string& config_file, const std::string& server_root,
                                               const std::map<std::string, std::string>& variables) {
    Reader reader(server_root, variables);
    if (!reader.read_file(config_file, 0)) return std::nullopt;
    return std::move(reader.config);
}

}  // namespace installer
