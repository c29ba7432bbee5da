// Migration steps: components that rewrite a stored record's JSON text to a
// newer data version. A step's version number comes from its class name
// ("V120" migrates to major version 120), so every step is registered under
// its class name:
//
//     class V120 : public TolvarLib::BaseMigration {
//         std::string migration(const std::string& json, const std::string& fileName) override;
//     };
//     TOLVAR_REGISTER_MIGRATION(V120)
#pragma once
#include "platform/assets/fields.h"
#include "platform/scene/component.h"
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TolvarLib {

class IMigration {
public:
    virtual ~IMigration() = default;
    virtual std::string migration(const std::string& json, const std::string& fileName) = 0;
};

class BaseMigration : public rt::Component, public IMigration {
public:
    // Derived steps override; the base has nothing to migrate.
    std::string migration(const std::string& json, const std::string& fileName) override;

    // The class name the step was registered under.
    const std::string& className() const { return className_; }
    // Upper-cased class name with every "V" removed, as a decimal integer;
    // nullopt (with the reason in *error) when that is not a number.
    std::optional<long long> versionNumber(std::string* error = nullptr) const;
    static std::optional<long long> versionOf(const std::string& className, std::string* error = nullptr);

    bool operator<(const BaseMigration& other) const;
    // The text form is the scene object's name.
    std::string toString() const;

protected:
    // Any JSON number as a double (integers included).
    static double toDouble(const rt::Json& value);

private:
    friend class MigrationRegistry;
    std::string className_;
};

// Step classes by name; a template lists names and the migration manager
// builds its working copy from here.
class MigrationRegistry {
public:
    using Factory = std::function<std::unique_ptr<BaseMigration>()>;
    static MigrationRegistry& instance();

    void add(const std::string& className, Factory factory);
    template <class T>
    void add(const std::string& className) {
        add(className, [] { return std::unique_ptr<BaseMigration>(new T()); });
    }
    bool contains(const std::string& className) const;
    // A new step with its class name set; throws std::out_of_range for an unknown name.
    std::unique_ptr<BaseMigration> create(const std::string& className) const;

private:
    std::map<std::string, Factory> factories_;
};

} // namespace TolvarLib

#define TOLVAR_MIGRATION_CAT2(a, b) a##b
#define TOLVAR_MIGRATION_CAT(a, b) TOLVAR_MIGRATION_CAT2(a, b)
#define TOLVAR_REGISTER_MIGRATION(T)                                                                  \
    static const bool TOLVAR_MIGRATION_CAT(tolvarMigration_, __COUNTER__) =                            \
        (::TolvarLib::MigrationRegistry::instance().add<T>(#T), true);
