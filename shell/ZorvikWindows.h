// ZorvikWindows: the windows that live beside the main window from program start to its end, each
// shown modally by the main window: the About window, the splash and the block-diagram window.
#pragma once

#include "UFormDijagram.h"
#include "fAbout.h"
#include "fSplash.h"

class TAForm;

class TZorvikWindows {
public:
    /// Creates the windows, in this order, owned by the main window, and hands it their hooks.
    explicit TZorvikWindows(TAForm& form);

    TAbout About;
    TSplash Splash;
    TFormDijagram FormDijagram;
};
