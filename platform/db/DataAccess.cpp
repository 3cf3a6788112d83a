// Registers the data-access classes that form streams name.
#include "platform/db/DataAccess.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/db/BinaryField.h"
#include "platform/db/BlobField.h"
#include "platform/db/BooleanField.h"
#include "platform/db/DataSource.h"
#include "platform/db/DateTimeField.h"
#include "platform/db/NumericField.h"
#include "platform/db/ObjectField.h"
#include "platform/db/StringField.h"
#include "platform/db/VariantField.h"

#include <vector>

namespace {

// Counts DataAccessInit calls not yet matched by DataAccessShutdown. Classes are registered on the
// first Init and removed on the Shutdown that brings the count back to zero.
int gUseCount = 0;

std::vector<TClass> StreamedClasses()
{
    // The list is built afresh on each call, so Init and Shutdown always work on the same classes.
    return {TDataSource::StaticClass(),   TStringField::StaticClass(),    TWideStringField::StaticClass(),
            TGuidField::StaticClass(),    TSmallintField::StaticClass(),  TIntegerField::StaticClass(),
            TWordField::StaticClass(),    TAutoIncField::StaticClass(),   TLargeintField::StaticClass(),
            TFloatField::StaticClass(),   TCurrencyField::StaticClass(),  TBCDField::StaticClass(),
            TFMTBCDField::StaticClass(),  TBooleanField::StaticClass(),   TDateField::StaticClass(),
            TTimeField::StaticClass(),    TDateTimeField::StaticClass(),  TSQLTimeStampField::StaticClass(),
            TBytesField::StaticClass(),   TVarBytesField::StaticClass(),  TBlobField::StaticClass(),
            TMemoField::StaticClass(),    TGraphicField::StaticClass(),   TADTField::StaticClass(),
            TArrayField::StaticClass(),   TDataSetField::StaticClass(),   TReferenceField::StaticClass(),
            TVariantField::StaticClass(), TInterfaceField::StaticClass(), TIDispatchField::StaticClass()};
}

}  // namespace

void DataAccessInit()
{
    // The post-increment lets only the call that finds zero register. Example: Init, Init,
    // Shutdown, Shutdown moves the count 1, 2, 1, 0, and only the last call unregisters.
    if (gUseCount++ > 0)
        return;
    for (TClass cls : StreamedClasses())
        RegisterClass(cls);
}

void DataAccessShutdown()
{
    // A Shutdown with no Init outstanding finds zero and does nothing, so the count never drops
    // below zero.
    if (gUseCount == 0 || --gUseCount > 0)
        return;
    for (TClass cls : StreamedClasses())
        UnRegisterClass(cls);
}
