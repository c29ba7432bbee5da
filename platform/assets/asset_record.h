// Designer-edited data objects loaded from assets/data/**.json by path and
// shared by every component that names them.
#pragma once
#include "platform/assets/fields.h"
#include "platform/object/object.h"
#include <string>

namespace rt {

class AssetRecord : public Object, public Serializable {
public:
    // The record's name is its file name without folder and extension.
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    // The resource path it was loaded from ("data/levels/level_01"), empty if made in code.
    const std::string& assetPath() const { return assetPath_; }
    void setAssetPath(std::string p) { assetPath_ = std::move(p); }

private:
    std::string name_;
    std::string assetPath_;
};

} // namespace rt
