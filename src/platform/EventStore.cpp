/*
 * Anchors the abstract event store's virtual destructor in one source file.
 */
#include "EventStore.h"

EventStore::~EventStore() = default;
