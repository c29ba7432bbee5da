// Base of the persisted asset records (progress and game state). The save
// database writes their serialised fields as compact JSON in declared order
// and reads stored text back in place, so every holder of the shared record
// sees the loaded values.
#pragma once
#include "platform/assets/asset_record.h"
#include <string>
#include <string_view>

namespace TolvarLib {

class BaseScriptableObject : public rt::AssetRecord {
public:
    virtual void load() {}
    virtual void save() {}
    virtual void reset() {}

    // By-name access to one serialised field as a JSON value.
    class FieldRef {
    public:
        operator rt::Json() const { return owner_.getField(name_); }
        FieldRef& operator=(const rt::Json& value) {
            owner_.setField(name_, value);
            return *this;
        }
    private:
        friend class BaseScriptableObject;
        FieldRef(BaseScriptableObject& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
        BaseScriptableObject& owner_;
        std::string name_;
    };
    FieldRef operator[](std::string_view fieldName) { return FieldRef(*this, std::string(fieldName)); }
    // Throw std::out_of_range for a name the record does not declare.
    rt::Json getField(const std::string& fieldName);
    void setField(const std::string& fieldName, const rt::Json& value);

    // The record's registered class name ("DataSO"), used in its save file name.
    std::string className() const;

    // Values no game writes, found after a stored text was read: throws DocumentError
    // naming the field. `before` holds the values the record had before the read
    // (for a record loaded at start-up, its asset values).
    virtual void checkStored(const rt::Json& before) const { (void)before; }
};

// Compact JSON of a record's serialised fields, in declared order.
std::string toJsonText(rt::Serializable& record);
// Overwrites the fields the text names; unknown names are ignored. On any
// failure (not JSON, not an object, a value of the wrong type) the record is
// left exactly as it was and the error names the source.
void readJsonText(std::string_view text, rt::Serializable& record, const std::string& source);
// The save database's reader: readJsonText, then the record's own checkStored, so
// a text holding values no game writes fails the same way (record unchanged).
void readStoredText(std::string_view text, BaseScriptableObject& record, const std::string& source);

} // namespace TolvarLib
