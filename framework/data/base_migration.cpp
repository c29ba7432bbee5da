/*
 * Gives migration steps their identity and order, both drawn from the class name. The registry
 * maps a name to a factory, and create() stamps that name on the new step; versionNumber(),
 * operator< and the error texts then depend on it.
 */
#include "framework/data/base_migration.h"

#include "platform/scene/game_object.h"
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace TolvarLib {

std::string BaseMigration::migration(const std::string&, const std::string&) {
    // Reached when a step does not override this method; throwing keeps it from passing as a
    // migration that did nothing.
    throw std::logic_error("[BaseMigration::migration] not implemented in step '" + className_ + "'");
}

std::optional<long long> BaseMigration::versionOf(const std::string& className, std::string* error) {
    std::string digits;
    for (char c : className) {
        char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Drops every V in either case, wherever it stands: "v12" and "V1V2" both leave "12".
        if (u != 'V') digits.push_back(u);
    }
    long long value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use, so the end test refuses "12A", and ec
    // reports a number too large for 64 bits.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        if (error)
            *error = "[DBMigrationManager::initialize] step '" + className + "' has no version number: '" + digits +
                     "' is not a decimal integer";
        return std::nullopt;
    }
    return value;
}

std::optional<long long> BaseMigration::versionNumber(std::string* error) const { return versionOf(className_, error); }

bool BaseMigration::operator<(const BaseMigration& other) const {
    // Steps without a version sort as 0, so two of them count as equal.
    return versionNumber().value_or(0) < other.versionNumber().value_or(0);
}

std::string BaseMigration::toString() const { return gameObject().name(); }

double BaseMigration::toDouble(const rt::Json& value) {
    if (!value.is_number()) throw std::invalid_argument(std::string("expected a number, found ") + value.type_name());
    return value.get<double>();
}

MigrationRegistry& MigrationRegistry::instance() {
    // Created on first call, so steps can register during static initialisation in any order.
    static MigrationRegistry r;
    return r;
}

// Adding a name again replaces its earlier factory.
void MigrationRegistry::add(const std::string& className, Factory factory) { factories_[className] = std::move(factory); }

bool MigrationRegistry::contains(const std::string& className) const { return factories_.count(className) != 0; }

std::unique_ptr<BaseMigration> MigrationRegistry::create(const std::string& className) const {
    auto it = factories_.find(className);
    if (it == factories_.end()) throw std::out_of_range("no migration step named '" + className + "' is registered");
    auto step = it->second();
    // Factories take no name, so it must be set before the step is compared or asked for its
    // version.
    step->className_ = className;
    return step;
}

} // namespace TolvarLib
