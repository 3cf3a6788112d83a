// The message texts of the data-access runtime. They are the runtime's own
// wording; the dataset engine reuses several of them (read-only field, not
// editing, field required, read-only dataset, type mismatch) so that a caller
// sees one text for one fault whichever layer found it. Texts with "%s" or
// "%g" go through DatabaseErrorFmt.
#pragma once

// --- Datasets -----------------------------------------------------------------
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
// CheckInactive raises this when an open dataset is neither updating nor in design mode.
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
// Delete raises this when the record window holds no record.
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";
// CheckCanModify raises this when CanModify answers false.
inline constexpr const char* SDataSetReadOnly = "Cannot modify a read-only dataset";
// CheckBiDirectional raises this, so Last and GetPriorRecord refuse a unidirectional dataset.
inline constexpr const char* SDataSetUnidirectional = "Operation not allowed on a unidirectional dataset";
// UpdateRecord (and so Post) and ClearFields raise this outside their allowed states.
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
// Raised by a resync with rmExact when the cursor no longer stands on a record, as after
// GotoBookmark to a vanished record.
inline constexpr const char* SRecordNotFound = "Record not found";
inline constexpr const char* SCircularDataLink = "Circular datalinks are not allowed";
inline constexpr const char* SDataSourceChange = "DataSource cannot be changed";
// The base PSExecuteStatement and PSSetCommandText raise this, and PSSetParams raises it for a
// non-empty parameter list.
inline constexpr const char* SProviderSQLNotSupported = "SQL not supported by this dataset";
inline constexpr const char* SProviderExecuteNotSupported = "Execute not supported by this dataset";

// --- Fields ---------------------------------------------------------------------
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
inline constexpr const char* SFieldReadOnly = "Field '%s' cannot be modified";
// InternalPost fills the one %s with the field's display name.
inline constexpr const char* SFieldRequired = "Field '%s' must have a value";
inline constexpr const char* SFieldValueError = "Invalid value for field '%s'";
// The arguments are the field's display name, then the field type name, then the definition's type
// name, as CheckFieldCompatibility passes them.
inline constexpr const char* SFieldTypeMismatch = "Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr const char* SFieldAccessError = "Cannot access field '%s' as type %s";
// Numbers go in through %g; the BCD text below uses %s because its bounds are passed as text.
inline constexpr const char* SFieldRangeError = "%g is not a valid value for field '%s'. The allowed range is %g to %g";
inline constexpr const char* SFieldBcdRangeError =
    "%s is not a valid value for field '%s'. The allowed range is %s to %s";
// In these four texts the first %s is the rejected text and the second is the field name.
inline constexpr const char* SInvalidIntegerValue = "'%s' is not a valid integer value for field '%s'";
inline constexpr const char* SInvalidFloatValue = "'%s' is not a valid floating point value for field '%s'";
inline constexpr const char* SInvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
inline constexpr const char* SInvalidGuidValue = "'%s' is not a valid GUID value for field '%s'";
inline constexpr const char* SInvalidVarByteArray = "Invalid variant type or size for field '%s'";
inline constexpr const char* SDuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* SFieldIndexError = "Field index out of range";
inline constexpr const char* SDataSetMissing = "Field '%s' has no dataset";
inline constexpr const char* SFieldNameMissing = "Field name missing";
inline constexpr const char* SUnknownFieldType = "Field '%s' is of an unknown type";
inline constexpr const char* SLookupInfoError = "Lookup information for field '%s' is incomplete";
inline constexpr const char* SIndexNotFound = "Index '%s' not found";
// These are the same words as the boolean field's default display values.
inline constexpr const char* STextTrue = "True";
inline constexpr const char* STextFalse = "False";

// --- Parameters -------------------------------------------------------------------
inline constexpr const char* SParameterNotFound = "Parameter '%s' not found";
