// The one file of a program using the command-server double that names the
// schema's path: a path of the checkout differs from clone to clone, and the
// compiler cache then misses on every file that holds it.
#include "tests/support/CommandDouble.h"

#include "CommandServerPaths.h"

std::string CommandServerSchemaFile()
{
    return MG_COMMAND_SERVER_SCHEMA;
}
