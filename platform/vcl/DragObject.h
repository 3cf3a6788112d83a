// TDragObject: what a drag carries. The program never starts a drag; the
// chart's tools only ask a drag object for its cursor and tell it when the
// drag is finished, so the class is the minimal base they call.
#pragma once

#include "platform/classes/Cursor.h"
#include "platform/classes/TypInfo.h"

class TDragObject : public TObject {
    MG_CLASS(TDragObject, TObject)

    TDragObject() = default;

    // crDrag over a target that accepts the drop, crNoDrop elsewhere.
    [[nodiscard]] virtual TCursor GetDragCursor(bool accepted, int, int) { return accepted ? crDrag : crNoDrop; }
    // The drag ended over `target` at (x, y), dropped or not.
    virtual void Finished(TObject* target, int x, int y, bool accepted);
    [[nodiscard]] bool Dropped() const { return dropped_; }

private:
    bool dropped_ = false;
};
