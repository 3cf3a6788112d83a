// TDragObject: the end of a drag.
#include "platform/vcl/DragObject.h"

void TDragObject::Finished(TObject*, int, int, bool accepted)
{
    dropped_ = accepted;
}
