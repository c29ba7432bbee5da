/*
 * Connects names in documents to code and runs the calls that controls make. Component methods sit
 * in one process-wide table, searched by name and component type, while named callbacks live in
 * the current UiSystem. A call is looked up afresh each time it runs: it is first checked for a
 * problem, then dispatched to its action or its method. The codec at the end reads and writes such
 * calls as JSON, accepting either an action or a target with a method.
 */
#include "platform/ui/ui_actions.h"
#include "platform/scene/game_object.h"
#include "platform/ui/ui_system.h"

namespace rt {

// A function-local static is built on first use. RT_UI_METHOD registrars run during static
// initialisation, whose order across source files is not fixed, so a plain static vector might not
// exist yet when the first one adds its entry.
std::vector<UiMethods::Entry>& UiMethods::entries() {
    static std::vector<Entry> e;
    return e;
}

void UiMethods::add(Entry e) { entries().push_back(std::move(e)); }

// Component order decides before registration order: if two components of an object offer the
// method, the first component answers. The returned entry points into the table, so a later add()
// can leave it dangling; use it at once and do not store it.
UiMethods::Found UiMethods::find(Object& target, const std::string& method) {
    std::vector<Component*> candidates;
    if (auto* go = dynamic_cast<GameObject*>(&target)) {
        for (auto& c : go->components()) candidates.push_back(c.get());
    } else if (auto* c = dynamic_cast<Component*>(&target)) {
        candidates.push_back(c);
    }
    for (Component* c : candidates)
        for (const Entry& e : entries())
            if (e.name == method && e.cast(*c)) return {&e, c};
    return {};
}

const char* UiMethods::argumentName(Argument a) {
    switch (a) {
        case Argument::None: return "no argument";
        case Argument::Int: return "an integer";
        case Argument::Float: return "a number";
        case Argument::Bool: return "a bool";
        case Argument::String: return "a string";
    }
    return "?";
}

bool UiMethods::argumentMatches(Argument a, const Json& v) {
    switch (a) {
        case Argument::None: return v.is_null();
        case Argument::Int: return v.is_number_integer();
        case Argument::Float: return v.is_number();
        case Argument::Bool: return v.is_boolean();
        case Argument::String: return v.is_string();
    }
    return false;
}

void UiActions::bind(const std::string& name, std::function<void()> fn) { UiSystem::current().actions()[name] = std::move(fn); }
void UiActions::unbind(const std::string& name) { UiSystem::current().actions().erase(name); }
bool UiActions::isBound(const std::string& name) { return UiSystem::current().actions().count(name) > 0; }
bool UiActions::invoke(const std::string& name) {
    auto& a = UiSystem::current().actions();
    auto it = a.find(name);
    if (it == a.end() || !it->second) return false;
    auto fn = it->second;  // the action may rebind itself
    fn();
    return true;
}

// A non-empty action decides alone, and target and method are then not looked at. Otherwise the
// checks go from target to method to argument, each relying on the one before.
std::string UiCall::problem() const {
    if (!action.empty()) return UiActions::isBound(action) ? "" : "no action named '" + action + "' is bound";
    Object* t = target.get();
    if (!t) return "the target of '" + method + "' is missing or destroyed";
    UiMethods::Found f = UiMethods::find(*t, method);
    if (!f.entry) return "the target has no component with an interface method '" + method + "'";
    if (!UiMethods::argumentMatches(f.entry->argument, argument))
        return "method '" + f.entry->typeName + "::" + method + "' takes " + UiMethods::argumentName(f.entry->argument) +
               ", given " + (argument.is_null() ? std::string("none") : argument.dump());
    return "";
}

std::string UiCall::invoke() const {
    std::string p = problem();
    if (!p.empty()) return p;
    if (!action.empty()) {
        UiActions::invoke(action);
        return "";
    }
    // The target and entry need no null test here, because problem() has just found both with the
    // same lookup.
    UiMethods::Found f = UiMethods::find(*target.get(), method);
    f.entry->invoke(*f.component, argument);
    return "";
}

void FieldCodec<UiCall>::read(const Json& j, UiCall& v, FieldIO& io, std::string_view n) {
    if (!j.is_object()) io.fail(n, std::string("expected a call object, found ") + j.type_name());
    for (auto& [key, value] : j.items())
        if (key != "target" && key != "method" && key != "argument" && key != "action")
            io.fail(n, "unknown key '" + key + "' (a call has target, method, argument or action)");
    // Filled aside and moved into v as a whole, so a key absent from the JSON ends up at its
    // default instead of keeping what v held before.
    UiCall call;
    if (j.contains("action")) {
        if (!j["action"].is_string() || j["action"].get<std::string>().empty())
            io.fail(n, "'action' must be a non-empty string");
        if (j.contains("target") || j.contains("method")) io.fail(n, "a call has either an action or a target and method");
        call.action = j["action"].get<std::string>();
    } else {
        if (!j.contains("target")) io.fail(n, "a call needs a 'target' (\"#id\") and a 'method', or an 'action'");
        if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
            io.fail(n, "'method' must be a non-empty string");
        call.method = j["method"].get<std::string>();
        FieldCodec<Ref<Object>>::read(j["target"], call.target, io, std::string(n) + ".target");
        if (!call.target) io.fail(std::string(n) + ".target", "a method call needs a target");
    }
    if (j.contains("argument")) call.argument = j["argument"];
    v = std::move(call);
}

void FieldCodec<UiCall>::write(Json& j, const UiCall& v, FieldIO& io, std::string_view) {
    j = Json::object();
    if (!v.action.empty()) {
        j["action"] = v.action;
    } else {
        FieldCodec<Ref<Object>>::write(j["target"], v.target, io, "target");
        j["method"] = v.method;
    }
    // A null argument is left out, and read() leaves the argument null when the key is absent, so
    // the call survives a round trip.
    if (!v.argument.is_null()) j["argument"] = v.argument;
}

} // namespace rt
