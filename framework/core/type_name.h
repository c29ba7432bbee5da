// Readable type names for log lines and object names: the qualified name in the
// framework's dotted form ("TolvarLib.Dispatcher", as its logs and object names
// have always read) and the simple one without namespaces ("Dispatcher").
#pragma once
#include <string>
#include <string_view>
#include <typeinfo>

namespace TolvarLib {

std::string demangle(const std::type_info& type);
// Drops namespace and class qualifiers outside template arguments.
std::string simpleName(std::string_view qualified);

std::string dottedName(std::string qualified);

template <class T>
std::string qualifiedTypeName() {
    if constexpr (std::is_same_v<T, std::string>) return "std.string";
    else return dottedName(demangle(typeid(T)));
}

template <class T>
std::string simpleTypeName() {
    if constexpr (std::is_same_v<T, std::string>) return "string";
    else return simpleName(demangle(typeid(T)));
}

} // namespace TolvarLib
