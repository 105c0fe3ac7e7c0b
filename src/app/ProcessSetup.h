#pragma once

// What brimlet and its Preferences process set before their application
// object exists: the log format, the allocator and the Qt Quick renderer.
void setUpBrimletProcess();
