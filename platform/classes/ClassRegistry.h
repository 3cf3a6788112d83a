// Class registration: the classes a stream may name, found by class name.
//
// Units register their classes from their init function and unregister them
// from their shutdown; nothing registers itself during static initialisation.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Strings.h"

#include <initializer_list>
#include <string_view>

// Registering a class twice is harmless; a different class under a name
// already taken raises EFilerError "A class named X already exists".
void RegisterClass(TClass cls);
void RegisterClasses(std::initializer_list<TClass> classes);
void UnRegisterClass(TClass cls);
void UnRegisterClasses(std::initializer_list<TClass> classes);
// The registered class of that name (any case); FindClass raises
// EClassNotFound "Class X not found", GetClass answers nullptr.
[[nodiscard]] TClass FindClass(std::string_view className);
[[nodiscard]] TClass GetClass(std::string_view className);

// Class groups only matter to designers; here they do nothing.
inline void StartClassGroup(TClass) {}
inline void ActivateClassGroup(TClass) {}
inline void GroupDescendentsWith(TClass, TClass) {}
