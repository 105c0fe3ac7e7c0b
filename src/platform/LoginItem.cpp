/*
 * Defines the one out-of-line destructor that derived classes' destructors call.
 */
#include "LoginItem.h"

LoginItem::~LoginItem() = default;
