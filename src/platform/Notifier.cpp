/*
 * Anchors the notifier interface's virtual destructor in one source file.
 */
#include "Notifier.h"

Notifier::~Notifier() = default;
