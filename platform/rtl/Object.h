// The root of the class hierarchy: every component, graphic and list item
// derives from TObject, so lists and events can hold "any object".
#pragma once

#include <cstdint>

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
};

// Lists that keep "an integer or an object per line" store integers in the
// object slot; these two make that explicit.
inline TObject* ObjectFromInt(intptr_t value) { return reinterpret_cast<TObject*>(value); }
inline intptr_t IntFromObject(const TObject* object) { return reinterpret_cast<intptr_t>(object); }
