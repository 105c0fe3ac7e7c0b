/*
 * Anchors the volume interface's virtual destructor in one source file.
 */
#include "VolumeControl.h"

VolumeControl::~VolumeControl() = default;
