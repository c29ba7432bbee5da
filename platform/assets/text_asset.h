// A designer text file (a table, a list) shared by resource path, extension
// included: "_keys": "localization/keys.csv". Its name is the file name
// without folder and extension ("de-DE" for "localization/de-DE.csv").
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace rt {

class TextAsset {
public:
    TextAsset() = default;
    TextAsset(std::string name, std::string text) : name_(std::move(name)), text_(std::move(text)) {}
    // Assets::load<TextAsset>(path); throws DocumentError naming the file when it cannot be read.
    static std::shared_ptr<TextAsset> load(const std::string& path);

    const std::string& name() const { return name_; }
    const std::string& text() const { return text_; }

private:
    std::string name_;
    std::string text_;
};

// Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool isValidUtf8(std::string_view text);

} // namespace rt
