// Start-up and shutdown of the data-access runtime: registers the classes a
// form stream may name (the field classes, TDataSource) and removes them
// again. Use-counted, so repeated calls are harmless.
#pragma once

void DataAccessInit();
void DataAccessShutdown();
